// The DDL writer: its script, run into an empty database, makes the same
// metadata again.

#include "Catalogue.h"
#include "DdlWriter.h"
#include "IBDatabase.h"
#include "SqlIdentifier.h"
#include "catalogue_fixture.h"
#include "process.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using testsupport::runProcess;

// Checks the DDL writer by round trip: table descriptions are read from a source database, written
// as a script, run into an empty database and compared. Two tests read the new database through
// the same catalogue code and expect an identical script. The EMPLOYEE test compares what isql-fb
// itself extracts from both databases, so it does not depend on the catalogue reader to judge the
// result. The helpers here run isql-fb and split its extract into statements that can be filtered
// and joined again.
const char* const kEmployeeScript = "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz";

// Returns the relations in the order of the names given, which both sides of a comparison must
// share. The database and catalogue are gone when the caller gets the result, so a relation must
// not depend on either.
std::vector<TCatalogueRelation> Relations(const std::string& location, const std::vector<std::string>& names)
{
    TIBDatabase database;
    database.SetDatabaseName(location);
    TCatalogue catalogue(database);
    std::vector<TCatalogueRelation> relations;
    for (const std::string& name : names)
        relations.push_back(catalogue.Relation(name));
    return relations;
}

// Runs isql-fb as SYSDBA on the embedded engine; fails the test on an error.
std::string Isql(const std::vector<std::string>& args, const std::string& input = {})
{
    testsupport::ProcessOptions options;
    options.input = input;
    options.env["ISC_USER"] = "SYSDBA";
    options.env["ISC_PASSWORD"] = std::nullopt;
    testsupport::ProcessResult r = runProcess("isql-fb", args, options);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The output is therefore handed back even after a failure.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

// The statements of a metadata extract, without its comment lines and
// session commands (SET ..., COMMIT WORK), each ended by a blank line.
std::vector<std::string> ExtractStatements(const std::string& extract)
{
    std::vector<std::string> statements;
    std::string terminator = ";";
    std::string current;
    std::istringstream in(extract);
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines are dropped only between statements; inside one, such as a
        // trigger body, they are kept.
        if (current.empty() && (line.empty() || line.starts_with("/*")))
            continue;
        current += line + "\n";
        // Trailing blanks are cut for the terminator test only. For a line of blanks alone, npos +
        // 1 wraps to 0 and gives an empty text, which ends no statement.
        std::string end = line.substr(0, line.find_last_not_of(' ') + 1);
        if (!end.ends_with(terminator))
            continue;
        // The new terminator starts at index 9, after "SET TERM ", and runs to the next blank:
        // "SET TERM ^ ;" gives "^", and "SET TERM ; ^" gives ";" again. Without this switch a
        // trigger body would be cut at its first inner semicolon.
        if (current.starts_with("SET TERM "))
            terminator = current.substr(9, current.find(' ', 9) - 9);
        if (!current.starts_with("SET ") && !current.starts_with("COMMIT WORK"))
            statements.push_back(current + "\n");
        current.clear();
    }
    return statements;
}

// Compares only the beginning of the statement, so a kind must be spelled as the extract writes
// it.
bool Concerns(const std::string& statement, const std::vector<std::string>& kinds)
{
    return std::any_of(kinds.begin(), kinds.end(), [&](const std::string& k) { return statement.starts_with(k); });
}

TEST(SqlIdentifier, QuotesOnlyWhereTheParserNeedsIt)
{
    // Unquoted names are folded to upper case and must begin with a letter, so "select", "_U" and
    // "1ST" need quotes. A quote inside a name is doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"COUNTRY", "COUNTRY"},         {"A$B_1", "A$B_1"},
        {"ACTION", "ACTION"},           // a keyword the parser also takes as a name
        {"FIRSTNAME", "\"FIRSTNAME\""}, {"SELECT", "\"SELECT\""},
        {"select", "\"select\""},       {"Mixed Case", "\"Mixed Case\""},
        {"_U", "\"_U\""},               {"1ST", "\"1ST\""},
        {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
    };
    for (auto [name, text] : cases)
        EXPECT_EQ(SqlIdentifier(name), text);
}

TEST(DdlWriter, ScriptMakesTheSameTablesViewsAndTheirPartsAgain)
{
    const std::vector<std::string> names{"CUSTOMER", "ORDERS", "BIG_ORDERS"};
    testsupport::TestDatabase source(kOrderBookSchema);
    std::string script = WriteDdl(Relations(source.location(), names));
    testsupport::TestDatabase target;
    target.isql(script);
    // Equal scripts alone would not reveal a part that the reader or writer leaves out on both
    // sides, so the checks below look for single parts by their text.
    EXPECT_EQ(WriteDdl(Relations(target.location(), names)), script);
    EXPECT_NE(script.find("ALTER INDEX ORDERS_TAX INACTIVE;"), std::string::npos) << script;
    EXPECT_NE(script.find("USING DESCENDING INDEX CUSTOMER_BY_ID_DOWN"), std::string::npos) << script;
    EXPECT_NE(script.find("COMMENT ON    COLUMN    ORDERS.TAX IS 'Tax, in the order''s currency';"),
              std::string::npos)
        << script;
}

TEST(DdlWriter, QuotedNamesSurviveTheRoundTrip)
{
    // The column "FIRSTNAME" has a domain of the same name as its type, so the script must quote
    // both. Only the table is asked for below, so its script has to bring the domain along to run
    // in an empty database.
    const char* schema = R"(
create domain "FIRSTNAME" as varchar(15);
create table "Order Lines" ("select" integer constraint "line number" not null primary key, "FIRSTNAME" "FIRSTNAME",
  ACTION integer);
create index "by action" on "Order Lines" (ACTION);
)";
    testsupport::TestDatabase source(schema);
    std::string script = WriteDdl(Relations(source.location(), {"Order Lines"}));
    EXPECT_NE(script.find("CREATE TABLE \"Order Lines\" (\"select\" INTEGER CONSTRAINT \"line number\" NOT NULL,"
                          "\n        \"FIRSTNAME\" "
                          "\"FIRSTNAME\",\n        ACTION INTEGER"),
              std::string::npos)
        << script;
    testsupport::TestDatabase target;
    target.isql(script);
    EXPECT_EQ(WriteDdl(Relations(target.location(), {"Order Lines"})), script);
}

// The ten tables of the engine's EMPLOYEE example, written into one script
// and run into an empty database, extract as the example's own tables do.
TEST(DdlWriter, EmployeeExampleExtractsTheSameAgain)
{
    testsupport::TempFolder folder;
    std::string employee = folder.file("employee.fdb");
    std::string copy = folder.file("copy.fdb");
    testsupport::ProcessResult unpacked = runProcess("gzip", {"-dc", kEmployeeScript});
    ASSERT_EQ(unpacked.exitCode, 0) << "firebird3.0-examples is not installed: " << unpacked.err;
    std::string script = unpacked.out;
    // The 14 characters replaced are the file name with its two quotes, so the example is created
    // in the temporary folder. If the name were not found, replace would throw.
    script.replace(script.find("'employee.fdb'"), 14, "'" + employee + "'");
    // With -b isql-fb stops at the first error instead of running the rest of the script.
    Isql({"-q", "-b"}, script);
    Isql({"-q", "-b"}, "create database '" + copy + "';");

    const std::vector<std::string> tables{"COUNTRY",  "CUSTOMER",         "DEPARTMENT",     "EMPLOYEE", "EMPLOYEE_PROJECT",
                                          "JOB",      "PROJ_DEPT_BUDGET", "PROJECT",        "SALARY_HISTORY", "SALES"};
    std::string ddl = WriteDdl(Relations(employee, tables));
    Isql({"-q", "-b", copy}, ddl);

    // What the example holds besides its tables is not written by the writer.
    const std::vector<std::string> others{"CREATE OR ALTER PROCEDURE", "ALTER PROCEDURE", "CREATE VIEW",
                                          "CREATE EXCEPTION", "GRANT"};
    std::string expected;
    for (const std::string& s : ExtractStatements(Isql({"-x", employee})))
        if (!Concerns(s, others))
            expected += s;
    std::string made;
    // The copy's extract is not filtered, so anything the writer makes beyond the tables and their
    // parts shows as a difference.
    for (const std::string& s : ExtractStatements(Isql({"-x", copy})))
        made += s;
    // Makes sure that a trigger came through the splitting and filtering, so the comparison covers
    // trigger bodies too.
    ASSERT_NE(expected.find("CREATE TRIGGER SAVE_SALARY_CHANGE FOR EMPLOYEE"), std::string::npos);
    EXPECT_EQ(made, expected);
}

} // namespace
