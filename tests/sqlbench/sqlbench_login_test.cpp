// Sqlbench on a server database whose alias has a login of its own, started
// without ISC_USER and ISC_PASSWORD: the run asks for the password (again,
// with the server's reason, when it was wrong), runs with the alias's role,
// and after "Remember in the keyring" the next start asks nothing. The
// password is in no file.
#include "sqlbench_fixture.h"

#include "../gui/login_fixture.h"

namespace {

using sqlbenchtest::SqlbenchWindow;

class SqlbenchLogin : public SqlbenchWindow {
protected:
    SqlbenchLogin()
    {
        guitest::StartSecretService();
    }
    std::string Aliases() const { return "[Databases]\r\nRemote = " + remote.location() + "\r\n" + clerk.AliasLines("Remote"); }
    const std::string WhoAmI = "select trim(current_role) || ' ' || trim(current_user) from RDB$DATABASE";

    guitest::TEnvironment noLogin{{{"ISC_USER", std::nullopt}, {"ISC_PASSWORD", std::nullopt}}};
    testsupport::TestDatabase remote{"CREATE TABLE PARTS (ID INTEGER); COMMIT;",
                                     testsupport::TestDatabase::Access::Server};
    guitest::TServerUser clerk{remote, "SELECT ON PARTS"};
};

TEST_F(SqlbenchLogin, AsksForThePasswordRunsWithTheRoleAndRemembersItInTheKeyring)
{
    Start(Aliases());
    std::vector<guitest::TLoginAnswer> dialogs{{"wrong", false}, {clerk.Password, true}};
    guitest::AnswerLogins(dialogs);
    Run("Remote", WhoAmI);
    ASSERT_TRUE(errors.empty()) << errors.front();
    for (const guitest::TLoginAnswer& dialog : dialogs) {
        EXPECT_TRUE(dialog.Asked);
        EXPECT_TRUE(dialog.Reason.contains("Your user name and password are not defined")) << dialog.Reason.toStdString();
    }
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), clerk.Role + " " + clerk.User);

    form.reset();
    session.reset();
    ForgetLoginForLocation(remote.location());
    Start(Aliases());
    bool asked = false;
    guitest::OnNextModal<gui::TLoginDialog>([&](gui::TLoginDialog& dialog) {
        asked = true;
        dialog.reject();
    });
    Run("Remote", WhoAmI);
    EXPECT_FALSE(asked);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), clerk.Role + " " + clerk.User);

    for (const std::string& folder : {guitest::TSecretService::Instance().Home(), this->folder.path()})
        EXPECT_EQ(guitest::FilesHolding(folder, clerk.Password), std::vector<std::string>{}) << folder;
}

TEST_F(SqlbenchLogin, WithoutAKeyringTheDialogSaysSoAndCancellingRunsNothing)
{
    guitest::TEnvironment noBus{{{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}}};
    Start(Aliases());
    bool rememberEnabled = true;
    QString keyringNote;
    guitest::OnNextModal<gui::TLoginDialog>([&](gui::TLoginDialog& dialog) {
        rememberEnabled = dialog.Remember_CheckBox->isEnabled();
        keyringNote = dialog.Keyring_Label->text();
        dialog.reject();
    });
    Run("Remote", WhoAmI);
    EXPECT_FALSE(rememberEnabled);
    EXPECT_EQ(keyringNote, "No keyring service is running: the password is asked for each time.");
    EXPECT_FALSE(session->IBDatabase_Basic->Connected());
}

} // namespace
