// Sqlbench: runs SQL typed by the user against a database of the alias file.
#include "Sqlbench_frm.h"
#include "SqlbenchSettings.h"
#include "TerminalHelp.h"
#include "WindowedProgram.h"
#include "ktSuite.h"

int main(int argc, char** argv)
{
    if (ktSuite::AnswerVersion(argc, argv, "sqlbench"))
        return 0;
    // The usage goes to standard output, with or without a display.
    if (gui::HelpAsked(argc, argv) && gui::ShowHelpOnTerminal(argc, argv, &TSqlbenchSettings::ConfigureIniFile))
        return 0;
    return gui::RunWindowedProgram<TForm1>(argc, argv, "sqlbench", QStringLiteral("Sqlbench"), TSessionProgram::Sqlbench);
}
