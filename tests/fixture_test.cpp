/*
 * Checks that a TestDatabase runs its schema, answers isql calls, stays apart from other instances
 * and takes its folder away when destroyed, and that splitSqlScript cuts a script into statements.
 * The last test joins both concerns: a schema whose block holds semicolons has to run whole under
 * a changed terminator.
 */
#include "sql_script.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::TestDatabase;

TEST(TestDatabaseFixture, CreatesTableInsertsAndReadsBack)
{
    // Declared outside the inner block so that the path outlives the fixture and can be checked
    // after its destructor has run.
    std::string folder;
    {
        TestDatabase db("CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));");
        folder = db.folder();
        db.isql("INSERT INTO PARTS VALUES (7, 'bolt'); COMMIT;");
        std::string out = db.isql("SET LIST ON; SELECT ID, NAME FROM PARTS;");
        EXPECT_NE(out.find("bolt"), std::string::npos) << out;
        EXPECT_NE(out.find("7"), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(db.path()));
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the fixture removes its folder";
}

TEST(TestDatabaseFixture, EachDatabaseIsItsOwn)
{
    TestDatabase a("CREATE TABLE T (X INTEGER);");
    TestDatabase b;
    EXPECT_NE(a.path(), b.path());
    // T exists only in a, so the select fails in b and isql throws; a shared database would let it
    // pass.
    EXPECT_THROW(b.isql("SELECT X FROM T;"), std::runtime_error);
}

TEST(SqlScript, SplitsLikeIsql)
{
    // SET TERM changes the terminator and is not returned itself, separators inside quotes and
    // comments do not split, and empty statements are dropped.
    struct Case {
        std::string script;
        std::vector<std::string> statements;
    } cases[] = {
        {"CREATE TABLE T (X INTEGER);\nINSERT INTO T VALUES (1);", {"CREATE TABLE T (X INTEGER)", "INSERT INTO T VALUES (1)"}},
        {"INSERT INTO T VALUES ('a;b'); -- no; split\nINSERT INTO \"Q;\" VALUES (2) /* ; */;",
         {"INSERT INTO T VALUES ('a;b')", "INSERT INTO \"Q;\" VALUES (2)"}},
        {"SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN X = 1; END^\nSET TERM ; ^\nCOMMIT;",
         {"EXECUTE BLOCK AS BEGIN X = 1; END", "COMMIT"}},
        {"  ;\n ; ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testsupport::splitSqlScript(c.script), c.statements) << c.script;
}

TEST(TestDatabaseFixture, SchemaWithProcedureBlocks)
{
    TestDatabase db("CREATE TABLE N (I INTEGER);\nSET TERM ^;\n"
                    "EXECUTE BLOCK AS DECLARE K INTEGER = 0; BEGIN WHILE (K < 3) DO BEGIN INSERT INTO N VALUES (:K); K = K + 1; END END^\n"
                    "SET TERM ;^\n");
    std::string out = db.isql("SELECT COUNT(*) FROM N;");
    // K takes the values 0, 1 and 2 before the loop stops, hence three rows.
    EXPECT_NE(out.find("3"), std::string::npos) << out;
}
