// Through the local server: login, an unreachable port, and a server
// restarted under an open connection.

#include "ib_fixture.h"

#include "process.h"

using testsupport::TestDatabase;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// A single committed row, enough to show that a connection really reads from the file.
const char* const kSchema = "CREATE TABLE P (ID INTEGER);\nINSERT INTO P VALUES (1);\n";

// Only sets the name and password and opens nothing, so it has to run before the first call that
// connects.
void LogIn(TIBDatabase& database)
{
    testsupport::ServerCredentials credentials = testsupport::serverCredentials();
    database.SetUserName(credentials.user);
    database.SetPassword(credentials.password);
}

} // namespace

TEST(IBServer, RestartUnderAnOpenConnectionFailsClearlyAndForcedCloseRecovers)
{
    TestDatabase db(kSchema, TestDatabase::Access::Server);
    IBConnection c(db.location());
    LogIn(c.Database);
    EXPECT_EQ(c.Rows("SELECT ID FROM P"), (Rows{{"1"}}));
    EXPECT_GT(c.Database.BaseLevel(), 0);
    // Left open on purpose, so that the restart hits a data set in use and the forced close has
    // one to close.
    c.Query.SetSQL("SELECT ID FROM P");
    c.Query.Open();

    testsupport::ProcessResult r =
        testsupport::runProcess("bash", {SUITE_SOURCE_DIR "/scripts/firebird-server.sh", "restart"});
    // Everything after this relies on the server having restarted, so a failing script ends the
    // test here.
    ASSERT_EQ(r.exitCode, 0) << r.err;

    EXPECT_TRUE(c.Database.Connected()); // nobody has noticed yet
    std::string m = ErrorOf<EIBInterBaseError>([&] { c.Database.BaseLevel(); });
    // Which of the two arrives depends on whether sending the request or waiting for its answer
    // meets the broken connection first.
    EXPECT_TRUE(m == "Error reading data from the connection" || m == "Error writing data to the connection") << m;

    // The server's side of the connection is gone, yet the connection, transaction and query must
    // all end up closed here.
    c.Database.ForceClose();
    EXPECT_FALSE(c.Database.Connected());
    EXPECT_FALSE(c.Transaction.Active());
    EXPECT_FALSE(c.Query.Active());

    // The same component connects again with the credentials it was given before, without a new
    // login call.
    c.Database.Open();
    EXPECT_TRUE(c.Database.Connected());
    EXPECT_EQ(c.Rows("SELECT ID FROM P"), (Rows{{"1"}}));
}

TEST(IBServer, LoginAndReachFailuresAreServerErrors)
{
    TestDatabase db(kSchema, TestDatabase::Access::Server);
    TIBDatabase database;
    database.SetDatabaseName(db.location());
    database.SetUserName("SYSDBA");
    database.SetPassword("not-the-password");
    std::string m = ErrorOf<EIBInterBaseError>([&] { database.Open(); });
    EXPECT_EQ(m, "Your user name and password are not defined. Ask your database administrator to set up a "
                 "Firebird login");
    // The error text may reach a user or a log, so it must not repeat the password.
    EXPECT_EQ(m.find("not-the-password"), std::string::npos);
    EXPECT_FALSE(database.Connected());

    TIBDatabase unreachable;
    LogIn(unreachable);
    // The form is host/port:path. The test counts on nothing listening on this port.
    unreachable.SetDatabaseName("localhost/3999:" + db.path());
    m = ErrorOf<EIBInterBaseError>([&] { unreachable.Open(); });
    EXPECT_EQ(m.rfind("Unable to complete network request to host \"localhost\"", 0), 0u) << m;
    // Closing by force after a failed Open must do no harm, though there is no connection to drop.
    unreachable.ForceClose();
    EXPECT_FALSE(unreachable.Connected());
}

TEST(IBServer, APlainPathNeverGoesThroughTheServer)
{
    TestDatabase db(kSchema, TestDatabase::Access::Server);
    IBConnection throughServer(db.location());
    LogIn(throughServer.Database);
    // Opened first and kept open, so the server holds the file while the embedded engine attaches
    // to it.
    throughServer.Database.Open();

    // With credentials at hand the client would quietly use the server for
    // a plain path; the layer keeps plain paths on the embedded engine, which
    // shares the file with the server.
    IBConnection embedded(db.path());
    LogIn(embedded.Database);
    // MON$REMOTE_PROTOCOL is null for an attachment made without the network, which COALESCE turns
    // into a word that can be compared.
    EXPECT_EQ(embedded.Rows("SELECT COALESCE(MON$REMOTE_PROTOCOL, 'embedded') FROM MON$ATTACHMENTS "
                            "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              (Rows{{"embedded"}}));
    EXPECT_EQ(throughServer.Rows("SELECT COALESCE(MON$REMOTE_PROTOCOL, 'embedded') FROM MON$ATTACHMENTS "
                                 "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
              (Rows{{"TCPv4"}}));
}
