// Datloader: loads a data file into its database, unattended from the
// command line or from its window. Where no window can be seen, it runs
// without one: messages go to standard error and the exit status tells how
// the run ended.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Application.h"
#include "Child_Datamodule.h"
#include "Datloader_console.h"
#include "Datloader_frm.h"
#include "Display.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "Keyring.h"
#include "ktDialogs.h"
#include "ktProcess.h"
#include "ktSuite.h"

namespace {

// A window that nobody can see (Qt's offscreen and minimal platforms) would
// leave an error box waiting for ever, so those count as no display.
bool WindowsCanBeSeen(int argc, char** argv)
{
    std::string platform;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            platform = argv[i + 1];
    if (platform.empty() && std::getenv("QT_QPA_PLATFORM"))
        platform = std::getenv("QT_QPA_PLATFORM");
    platform = platform.substr(0, platform.find_first_of(":;"));
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return gui::DisplayAvailable(argc, argv);
}

// How many arguments a Qt option at arg takes up (with its value, if any);
// 0 when arg is none of Qt's. One or two leading dashes, as Qt accepts.
int QtOptionLength(std::string_view arg)
{
    static constexpr std::string_view WithValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
        "qwindowtitle", "session", "display", "geometry", "title", "name", "style", "stylesheet"};
    static constexpr std::string_view Alone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    static constexpr std::string_view WithEquals[] = {"style=", "stylesheet=", "qmljsdebugger="};
    if (!arg.starts_with('-'))
        return 0;
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    for (std::string_view option : WithEquals)
        if (arg.starts_with(option))
            return 1;
    for (std::string_view option : Alone)
        if (arg == option)
            return 1;
    for (std::string_view option : WithValue)
        if (arg == option)
            return 2;
    return 0;
}

// The command line as the application leaves it once Qt took its options out.
std::vector<std::string> WithoutQtOptions(int argc, char** argv)
{
    std::vector<std::string> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const int length = QtOptionLength(argv[i]);
        if (length == 0)
            args.emplace_back(argv[i]);
        i += length > 0 ? length - 1 : 0;
    }
    return args;
}

int RunWithoutWindow(int argc, char** argv)
{
    ktSetCommandLine(WithoutQtOptions(argc, argv));
    try {
        TChildDataModule ChildDataModule;
        return datloader::RunWithoutDisplay(ChildDataModule);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "datloader: %s\n", error.what());
        return datloader::ExitLoadFailed;
    }
}

int RunApplication(int argc, char** argv)
{
    gui::TApplication Application(argc, argv);
    const gui::TTerminationSignals endOnSignal;
    // After the application took Qt's own options out of the arguments.
    ktSetCommandLine(argc, argv);
    gui::UseKeyringForLogins();
    try {
        auto& ChildDataModule = Application.CreateForm<TChildDataModule>();
        auto& Form1 = Application.CreateForm<TForm1>(ChildDataModule);
        if (ktTerminateRequested())
            return datloader::ExitHelpShown;
        Form1.show();
        Application.Run();
        return Form1.ExitStatus();
    } catch (...) {
        gui::ShowCurrentException();
        return datloader::ExitLoadFailed;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (ktSuite::AnswerVersion(argc, argv, "datloader"))
        return 0;
    const int status = WindowsCanBeSeen(argc, argv) ? RunApplication(argc, argv) : RunWithoutWindow(argc, argv);
    FreeFirebird_Location();
    return status;
}
