// Sqlbench's window on a database of the local server that is restarted
// under the open connection.
#include "sqlbench_fixture.h"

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

} // namespace
