#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::TestDatabase;

TEST(TestDatabaseFixture, CreatesTableInsertsAndReadsBack)
{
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
    EXPECT_THROW(b.isql("SELECT X FROM T;"), std::runtime_error);
}
