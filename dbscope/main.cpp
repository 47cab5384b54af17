// Dbscope: browses, and on request edits, the tables of the databases of the alias file.
#include "Dbscope_frm.h"
#include "AddAliasOption.h"
#include "WindowedProgram.h"
#include "ktSuite.h"

int main(int argc, char** argv)
{
    if (ktSuite::AnswerVersion(argc, argv, "dbscope"))
        return 0;
    if (const auto added = gui::AnswerAddAlias(argc, argv, "dbscope"))
        return *added;
    return gui::RunWindowedProgram<TForm1>(argc, argv, "dbscope", QStringLiteral("Dbscope"), TSessionProgram::Dbscope);
}
