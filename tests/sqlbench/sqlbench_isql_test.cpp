// Scripts run in Sqlbench (Run Script, in both transaction modes) and by
// `isql-fb -b -i` against twin embedded databases must leave the same tables.
#include "sqlbench_fixture.h"

#include "process.h"

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// Every user table with its rows, in key order: "PARTS: 1|bolt|; 2|nut|...".
std::string Tables(const std::string& location)
{
    // The connection is opened here, after the run, so the text holds only what was committed.
    // Work that was rolled back or left open does not show in it.
    TIBDatabase database;
    database.SetDatabaseName(location);
    database.Open();
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&database);
    std::string text;
    for (const std::string& table : database.GetTableNames()) {
        TIBQuery query;
        query.SetTransaction(&transaction);
        // Sorting by the first column makes the two texts comparable: it is the key of PARTS and
        // the single column of X and Y, so the order in which rows were stored does not matter.
        query.SetSQL("select * from " + table + " order by 1");
        query.Open();
        text += table + ":";
        // An empty table adds no rows but still gets its name and line end, so "X:" differs from a
        // text in which X does not exist. A row reads like " 3|washer|zinc|".
        for (query.First(); !query.IsEmpty() && !query.Eof(); query.Next()) {
            text += " ";
            for (int i = 0; i < query.FieldCount(); ++i)
                text += query.Fields(i).AsString() + "|";
        }
        text += "\n";
    }
    return text;
}

// Runs the script as `isql-fb -b -i` does; true when it went through.
bool RunIsql(const TestDatabase& db, const std::string& script)
{
    testsupport::TempFolder folder;
    testsupport::writeFile(folder.file("script.sql"), script);
    testsupport::ProcessOptions options;
    options.env["ISC_USER"] = "SYSDBA";
    options.env["ISC_PASSWORD"] = std::nullopt;
    // -b makes isql stop at the first error and return a non-zero exit code, which is what the
    // result below rests on. The script goes in as a file, since -i takes a file name.
    const testsupport::ProcessResult result =
        testsupport::runProcess("isql-fb", {"-q", "-b", "-ch", "UTF8", "-i", folder.file("script.sql"), db.location()}, options);
    return result.exitCode == 0;
}

// Each script runs on a fresh PARTS holding IDs 1 to 3, so inserting ID 1 is a sure duplicate key
// and IDs from 4 up are free.
const struct {
    const char* name;
    const char* script;
    bool sameInManualMode; // ended by Commit when it went through, by Rollback when it stopped
} Scripts[] = {
    {"rollback", "insert into PARTS values (4, 'a', NULL); rollback; insert into PARTS values (5, 'b', NULL);", true},
    {"commit, then an error",
     "insert into PARTS values (4, 'a', NULL); commit; insert into PARTS values (5, 'b', NULL);\n"
     "insert into PARTS values (1, 'dup', NULL); insert into PARTS values (6, 'c', NULL);",
     true},
    {"an error first", "insert into PARTS values (1, 'dup', NULL); insert into PARTS values (6, 'c', NULL);", true},
    {"savepoints",
     "update PARTS set NOTE = 'a'; savepoint S1; delete from PARTS where ID = 1; savepoint S2;\n"
     "insert into PARTS values (4, 'd', NULL); rollback to savepoint S1; insert into PARTS values (5, 'e', NULL);",
     true},
    {"release savepoint",
     "savepoint S1; insert into PARTS values (4, 'a', NULL); release savepoint S1; rollback to savepoint S1;", true},
    {"DDL commits as it runs",
     "insert into PARTS values (4, 'a', NULL); create table X (A integer); insert into X values (1); rollback;\n"
     "insert into X values (2);",
     true},
    {"DDL, then an error",
     "create table Y (A integer); insert into Y values (1); insert into PARTS values (4, 'a', NULL);\n"
     "insert into Y values ('no number');",
     true},
    {"set term and execute block",
     "set term ^ ;\nexecute block as begin insert into PARTS values (4, 'a;b', NULL); end^\nset term ; ^\n"
     "commit retain; delete from PARTS where ID = 4; rollback;",
     true},
    // isql rolls back the work before SET TRANSACTION; Manual mode refuses to.
    {"set transaction",
     "insert into PARTS values (4, 'a', NULL); set transaction; insert into PARTS values (5, 'b', NULL);", false},
    {"read-only transaction", "set transaction read only; insert into PARTS values (4, 'a', NULL);", true},
};

class SqlbenchLikeIsql : public SqlbenchWindow {};

TEST_F(SqlbenchLikeIsql, ScriptsLeaveTheTablesThatIsqlLeaves)
{
    for (const bool manual : {false, true}) {
        for (const auto& c : Scripts) {
            if (manual && !c.sameInManualMode)
                continue;
            SCOPED_TRACE(std::string(manual ? "Manual: " : "Autocommit: ") + c.name);
            // New twins for each script and mode, because the scripts change tables and even
            // create some.
            TestDatabase ours(PartsSchema), theirs(PartsSchema);
            Start("[Databases]\r\nStock = " + ours.location() + "\r\n");
            form->TransactionBar->TransactionMode_ComboBox->setCurrentIndex(manual ? 1 : 0);
            errors.clear();
            Type("Stock", c.script);
            Click(form->Run_Script_UIButton);
            // Taken before Commit or Rollback is clicked, so that it tells of the script alone and
            // decides which of the two follows.
            const bool wentThrough = errors.empty();
            // Manual mode leaves the transaction open after the script. Ending it by hand does
            // what isql does on its own: commit at the end of the input, roll back after a stop.
            if (manual)
                Click(wentThrough ? form->TransactionBar->Commit_UIButton : form->TransactionBar->Rollback_UIButton);
            // The window refers to the session, so it goes first. The next Start would otherwise
            // replace the session while the old window still used it.
            form.reset();
            session.reset();
            // Both must agree on success as well as on the tables: a script that fails on one side
            // only could still leave equal rows.
            EXPECT_EQ(RunIsql(theirs, c.script), wentThrough);
            EXPECT_EQ(Tables(ours.location()), Tables(theirs.location()));
        }
    }
}

} // namespace
