// The session against the local server, restarted under an open connection.

#include "session_fixture.h"

#include "DBErrors.h"

#include <cstdlib>

using testsupport::TestDatabase;

namespace {

// ASSERT_EQ returns only from this helper, so after a failed restart the calling test runs on with
// the failure recorded.
void RestartServer()
{
    std::string command = "bash " SUITE_SOURCE_DIR "/scripts/firebird-server.sh restart >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

} // namespace

class SessionOnServer : public SessionTest {
protected:
    // The body runs after db is built, so the server location is known when the alias file is
    // written.
    SessionOnServer() { AliasFile("[Databases]\nRemote = " + db.location() + "\n"); }

    std::unique_ptr<TChild_DataModule> Session(TSessionProgram program)
    {
        auto s = std::make_unique<TChild_DataModule>(program);
        auto login = testsupport::serverCredentials();
        // The login has to be in place before the first SetDatabaseAlias, because that call
        // connects.
        s->IBDatabase_Basic->SetUserName(login.user);
        s->IBDatabase_Basic->SetPassword(login.password);
        return s;
    }

    TestDatabase db{"CREATE TABLE T (X INTEGER); INSERT INTO T VALUES (5);", TestDatabase::Access::Server};
};

TEST_F(SessionOnServer, RecoversFromARestartOnTheSecondRequest)
{
    for (auto program : {TSessionProgram::Dbscope, TSessionProgram::Sqlbench}) {
        SCOPED_TRACE(int(program));
        auto s = Session(program);
        s->SetDatabaseAlias("Remote");
        ASSERT_TRUE(s->IBDatabase_Basic->Connected());

        RestartServer();
        // Naming the same alias again makes a round trip on the dead connection. Its failure
        // closes the connection without throwing, so one more call is needed to attach.
        s->SetDatabaseAlias("Remote");
        EXPECT_FALSE(s->IBDatabase_Basic->Connected()) << "the round trip failed and force-closed";

        s->SetDatabaseAlias("Remote");
        ASSERT_TRUE(s->IBDatabase_Basic->Connected()) << "attached again";
        s->OpenQuery("select X from T");
        EXPECT_EQ(s->IBQuery_Basic->DisplayText(0, 0), "5");
    }
}

TEST_F(SessionOnServer, LostConnectionMessagesTriggerTheReconnect)
{
    auto s = Session(TSessionProgram::Dbscope);
    s->SetDatabaseAlias("Remote");
    RestartServer();

    std::string first;
    try {
        s->IBDatabase_Basic->BaseLevel();
        FAIL() << "the connection survived the restart";
    } catch (const EIBInterBaseError& e) {
        first = e.what();
    }
    // The exact text matters: HandleDatabaseError compares whole messages, and this one is passed
    // to it below.
    EXPECT_EQ(first, "Error reading data from the connection");

    s->HandleDatabaseError(first, nullptr);
    EXPECT_TRUE(s->IBDatabase_Basic->Connected());
    // The call that threw before now gets through, so the connection is new and not just flagged
    // as open.
    EXPECT_NO_THROW(s->IBDatabase_Basic->BaseLevel());
}

TEST_F(SessionOnServer, FlagOnlyLivenessKeepsTheDeadConnectionUntilAStatementFails)
{
    auto s = Session(TSessionProgram::Webscope);
    s->SetDatabaseAlias("Remote");
    RestartServer();
    // Webscope does not notice the loss here; it surfaces as an exception from the next statement.
    s->SetDatabaseAlias("Remote");
    EXPECT_TRUE(s->IBDatabase_Basic->Connected()) << "the flag alone is trusted";
    EXPECT_THROW(s->OpenQuery("select X from T"), EIBInterBaseError);
}

TEST_F(SessionOnServer, EitherCloseKindSwitchesAwayFromADeadConnection)
{
    TestDatabase local{"CREATE TABLE L (Y INTEGER);"};
    AliasFile("[Databases]\nRemote = " + db.location() + "\nLocal = " + local.location() + "\n");
    auto browser = Session(TSessionProgram::Dbscope);
    auto web = Session(TSessionProgram::Webscope);
    for (auto* s : {browser.get(), web.get()}) {
        s->SetDatabaseAlias("Remote");
        // The query stays open across the restart, so the switch must also cope with a data set on
        // a dead connection.
        s->IBQuery_Basic->SetSQL("select X from T");
        s->IBQuery_Basic->Open();
    }
    RestartServer();

    for (auto* s : {browser.get(), web.get()}) {
        SCOPED_TRACE(int(s->Program()));
        EXPECT_NO_THROW(s->SetDatabaseAlias("Local"));
        EXPECT_TRUE(s->IBDatabase_Basic->Connected());
        // Remote holds T and Local holds L, so this list proves which database is attached.
        EXPECT_EQ(*s->ListTables(), TStringList{"L"});
    }
}
