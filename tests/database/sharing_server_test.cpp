// The local server (SuperClassic mode) and the embedded engine on one file:
// Webscope served through the server while a desktop session holds the file.

#include "process.h"
#include "sharing_fixture.h"

#include <gtest/gtest.h>

using testsupport::TestDatabase;

TEST_F(SessionTest, WebscopeThroughTheServerWhileADesktopSessionHoldsTheFile)
{
    TestDatabase db(kSharedSchema, TestDatabase::Access::Server);
    AliasFile("[Databases]\nDesk = " + db.path() + "\nNet = " + db.location() + "\n");

    // Dbscope's session opens the plain path with the embedded engine and writes.
    TChild_DataModule dbscope(TSessionProgram::Dbscope);
    dbscope.SetDatabaseAlias("Desk");
    ASSERT_TRUE(dbscope.IBDatabase_Basic->Connected()) << dbscope.ConnectError();
    dbscope.ExecuteSQL("INSERT INTO ITEMS VALUES (1, 'desk')");

    WebscopeSite site("Main", db.location());
    std::string page = site.Page("Main", "ITEMS");
    EXPECT_TRUE(Shows(page, "desk")) << page;

    // A write through the server, which the embedded session and Webscope both read.
    TBasic_DataModule sqlbench(TSessionProgram::Sqlbench);
    auto login = testsupport::serverCredentials();
    sqlbench.IBDatabase_Basic->SetUserName(login.user);
    sqlbench.IBDatabase_Basic->SetPassword(login.password);
    sqlbench.SetDatabaseAlias("Net");
    ASSERT_TRUE(sqlbench.IBDatabase_Basic->Connected()) << sqlbench.ConnectError();
    sqlbench.ExecuteSQL("INSERT INTO ITEMS VALUES (2, 'server')");

    EXPECT_EQ(TableNames(dbscope), (std::vector<std::string>{"desk", "server"}));
    dbscope.ExecuteSQL("INSERT INTO ITEMS VALUES (3, 'desk again')");
    page = site.Page("Main", "ITEMS");
    EXPECT_TRUE(Shows(page, "server") && Shows(page, "desk again")) << page;
}
