// Which login a connection by alias takes: the alias's own, else the
// environment's (as before), and a login given for the location first.
#include "AliasLogin.h"
#include "server_user.h"
#include "session_fixture.h"

namespace {

class AliasLoginTest : public SessionTest {
protected:
    // The user the embedded engine sees for the session's connection.
    std::string CurrentUser(TChild_DataModule& session, const std::string& alias)
    {
        session.SetDatabaseAlias(alias);
        EXPECT_TRUE(session.IBDatabase_Basic->Connected()) << session.ConnectError();
        session.OpenQuery("select trim(current_user) from RDB$DATABASE");
        return session.IBQuery_Basic->Fields(0).AsString();
    }
    testsupport::TEnvironment environment{{{"ISC_USER", "REPORTS"}, {"ISC_PASSWORD", std::nullopt}}};
    testsupport::TestDatabase one, two;
};

TEST_F(AliasLoginTest, TheAliasesOwnUserElseTheEnvironmentsAndAGivenLoginFirst)
{
    AliasFile("[Databases]\r\nOwn = " + one.location() + "\r\nPlain = " + two.location() +
              "\r\n[Database Users]\r\nOwn = CLERK\r\n");
    TChild_DataModule session(TSessionProgram::Dbscope);
    EXPECT_EQ(CurrentUser(session, "Own"), "CLERK");
    EXPECT_EQ(CurrentUser(session, "Plain"), "REPORTS"); // the alias's login is not kept for the next
    KeepLoginForLocation(two.location(), {"BOSS", "", ""});
    session.IBDatabase_Basic->ForceClose();
    EXPECT_EQ(CurrentUser(session, "Plain"), "BOSS");
    ForgetLoginForLocation(two.location());
}

TEST_F(AliasLoginTest, ALoginSetForTheSessionBeatsTheAliasesOwn)
{
    AliasFile("[Databases]\r\nOwn = " + one.location() + "\r\n[Database Users]\r\nOwn = CLERK\r\n");
    TChild_DataModule session(TSessionProgram::Datloader);
    session.SetLogin({"LOADER", "", ""});
    EXPECT_EQ(CurrentUser(session, "Own"), "LOADER");
}

TEST(LoginRefused, OnlyTheServersLoginMessage)
{
    EXPECT_TRUE(IsLoginRefused("Your user name and password are not defined. Ask your database administrator to "
                               "set up a Firebird login."));
    EXPECT_FALSE(IsLoginRefused("I/O error during \"open\" operation for file \"/x.fdb\""));
}

} // namespace
