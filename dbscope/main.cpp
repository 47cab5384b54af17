// Dbscope: browses, and on request edits, the tables of the databases of the alias file.
#include "Application.h"
#include "Dbscope_frm.h"
#include "Display.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"

namespace {

int RunApplication(int argc, char** argv)
{
    gui::TApplication Application(argc, argv);
    Application.SetTitle(QStringLiteral("Dbscope"));
    try {
        auto& Child_DataModule = Application.CreateForm<TChild_DataModule>(TSessionProgram::Dbscope);
        auto& Form1 = Application.CreateForm<TForm1>(Child_DataModule);
        Form1.show();
    } catch (...) {
        gui::ShowCurrentException();
        return 1;
    }
    return Application.Run();
}

} // namespace

int main(int argc, char** argv)
{
    if (!gui::DisplayAvailable(argc, argv)) {
        gui::ReportNoDisplay("dbscope");
        return 2;
    }
    ktSetCommandLine(argc, argv);
    const int status = RunApplication(argc, argv);
    FreeFirebird_Location();
    return status;
}
