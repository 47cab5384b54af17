#pragma once
// The main of a windowed program: the display check, the application with
// its title, the session before the main window, the message loop, and the
// alias registry freed at the end.

#include "Application.h"
#include "BackgroundJob.h"
#include "Child_Datamodule.h"
#include "Display.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "Keyring.h"
#include "TerminalHelp.h"
#include "ktProcess.h"

#include <cstdio>
#include <cstdlib>

namespace gui {

namespace detail {

template <typename TMainForm>
int RunMainForm(int argc, char** argv, const QString& title, TSessionProgram program)
{
    TApplication Application(argc, argv);
    const TTerminationSignals endOnSignal;
    // After the application took Qt's own options out of the arguments.
    ktSetCommandLine(argc, argv);
    Application.SetTitle(title);
    UseKeyringForLogins();
    try {
        auto& Child_DataModule = Application.CreateForm<TChild_DataModule>(program);
        auto& Form1 = Application.CreateForm<TMainForm>(Child_DataModule);
        Form1.show();
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
    return Application.Run();
}

} // namespace detail

// A main window whose INI component reads the command line and has a help text.
template <typename TMainForm>
concept HasCommandLineHelp = requires(TktINI_File& ini) { TMainForm::ConfigureIniFile(ini); };

// Exit status: the message loop's, 1 when start-up failed, 2 without a
// display (0 when the help was asked for: it goes to standard output).
template <typename TMainForm>
int RunWindowedProgram(int argc, char** argv, const char* name, const QString& title, TSessionProgram program)
{
    if (!DisplayAvailable(argc, argv)) {
        if constexpr (HasCommandLineHelp<TMainForm>)
            if (ShowHelpOnTerminal(argc, argv, &TMainForm::ConfigureIniFile))
                return 0;
        ReportNoDisplay(name);
        return 2;
    }
    const int status = detail::RunMainForm<TMainForm>(argc, argv, title, program);
    // An attach the server never answered is still under way: the client
    // library cannot shut down under it, so the process ends without its shutdown.
    if (TBackgroundJob::WorkLeftRunning()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    FreeFirebird_Location();
    return status;
}

} // namespace gui
