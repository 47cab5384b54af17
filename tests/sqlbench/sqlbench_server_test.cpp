// Sqlbench's window on a database of the local server that is restarted
// under the open connection.
#include "sqlbench_fixture.h"

#include <QStatusBar>

#include <cstdlib>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

TEST_F(SqlbenchWindow, AfterALostConnectionTheFirstClickShowsNothingAndTheNextRunsTheText)
{
    TestDatabase db(PartsSchema, TestDatabase::Access::Server);
    Start("[Databases]\r\nRemote = " + db.location() + "\r\n", [](TChild_DataModule& session) {
        const testsupport::ServerCredentials login = testsupport::serverCredentials();
        session.IBDatabase_Basic->SetUserName(login.user);
        session.IBDatabase_Basic->SetPassword(login.password);
    });
    Run("Remote", "select * from PARTS");
    ASSERT_EQ(GridRows(), 3);

    const std::string restart = "bash " SUITE_SOURCE_DIR "/scripts/firebird-server.sh restart >/dev/null";
    ASSERT_EQ(std::system(restart.c_str()), 0);

    Run("Remote", "select NAME from PARTS where ID = 2");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(GridRows(), 0);
    EXPECT_FALSE(session->IBDatabase_Basic->Connected());

    Run("Remote", "select NAME from PARTS where ID = 2");
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "nut");
}

TEST_F(SqlbenchWindow, ALongStatementOnTheServerIsCancelledByEscapeAndTheConnectionGoesOn)
{
    TestDatabase db(PartsSchema, TestDatabase::Access::Server);
    Start("[Databases]\r\nRemote = " + db.location() + "\r\n", [](TChild_DataModule& session) {
        const testsupport::ServerCredentials login = testsupport::serverCredentials();
        session.IBDatabase_Basic->SetUserName(login.user);
        session.IBDatabase_Basic->SetPassword(login.password);
    });
    Type("Remote", "execute block as declare N bigint = 0; begin while (N < 900000000000) do N = N + 1; end");
    QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
    QTest::qWait(300); // the statement is under way on the server
    ASSERT_TRUE(form->Running());
    QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_Escape);
    WaitUntilIdle();
    EXPECT_EQ(form->statusBar()->currentMessage(), "Cancelled; nothing was committed");
    EXPECT_TRUE(errors.empty()) << errors.front();
    Run("Remote", "select count(*) from MON$STATEMENTS where MON$STATE = 1 and MON$SQL_TEXT starting with 'execute block'");
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "0");
}

} // namespace
