// Sqlbench: runs SQL typed by the user against a database of the alias file.
#include "Sqlbench_frm.h"
#include "WindowedProgram.h"

int main(int argc, char** argv)
{
    return gui::RunWindowedProgram<TForm1>(argc, argv, "sqlbench", QStringLiteral("Sqlbench"), TSessionProgram::Sqlbench);
}
