// Dbscope on a server database whose alias has a login of its own, started
// without ISC_USER and ISC_PASSWORD: it asks for the password (again, with
// the server's reason, when it was wrong), connects with the alias's role, and
// after "Remember in the keyring" the next start asks nothing. The password
// is in no file, and leaves the keyring with the alias.
#include "window_fixture.h"

#include "../gui/login_fixture.h"
#include "../gui/modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using windowtest::DbscopeWindow;

class DbscopeLogin : public DbscopeWindow {
protected:
    DbscopeLogin()
    {
        guitest::StartSecretService();
    }
    // The role and user of the window's connection, as the server sees them.
    std::string RoleAndUser()
    {
        session->OpenQuery("select trim(current_role) || ' ' || trim(current_user) from RDB$DATABASE");
        return session->IBQuery_Basic->Fields(0).AsString();
    }
    guitest::TEnvironment noLogin{{{"ISC_USER", std::nullopt}, {"ISC_PASSWORD", std::nullopt}}};
    testsupport::TestDatabase remote{"CREATE TABLE PARTS (ID INTEGER); COMMIT;",
                                     testsupport::TestDatabase::Access::Server};
    guitest::TServerUser clerk{remote, "SELECT ON PARTS"};
};

TEST_F(DbscopeLogin, AsksForThePasswordConnectsWithTheRoleAndRemembersItInTheKeyring)
{
    Start({}, "Remote = " + remote.location() + "\r\n" + clerk.AliasLines("Remote"));
    std::vector<guitest::TLoginAnswer> answers{{"wrong", false}, {clerk.Password, true}};
    guitest::AnswerLogins(answers);
    SelectAlias("Remote");
    ASSERT_TRUE(session->IBDatabase_Basic->Connected());
    for (const guitest::TLoginAnswer& dialog : answers) {
        EXPECT_TRUE(dialog.Asked);
        EXPECT_EQ(dialog.User, clerk.User);
        EXPECT_TRUE(dialog.Reason.contains("Your user name and password are not defined")) << dialog.Reason.toStdString();
    }
    EXPECT_EQ(RoleAndUser(), clerk.Role + " " + clerk.User);

    // A second start of the program: the keyring has the password.
    form.reset();
    session.reset();
    ForgetLoginForLocation(remote.location());
    FreeFirebird_Location();
    session = std::make_unique<TChild_DataModule>(TSessionProgram::Dbscope);
    form = std::make_unique<TForm1>(*session);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    bool asked = false;
    guitest::OnNextModal<gui::TLoginDialog>([&](gui::TLoginDialog& dialog) {
        asked = true;
        dialog.reject();
    });
    SelectAlias("Remote");
    EXPECT_FALSE(asked);
    ASSERT_TRUE(session->IBDatabase_Basic->Connected());
    EXPECT_EQ(RoleAndUser(), clerk.Role + " " + clerk.User);

    for (const std::string& folder : {guitest::TSecretService::Instance().Home(), this->folder.path()})
        EXPECT_EQ(guitest::FilesHolding(folder, clerk.Password), std::vector<std::string>{}) << folder;

    // Removing the alias takes its password out of the keyring.
    ASSERT_EQ(gui::TKeyring::Read(clerk.User, remote.location()), clerk.Password);
    dialogs.QueueAnswer(TktModalResult::Yes);
    MoveMouse(OnCaption(Alias("Remote")));
    form->AliasCommands->RemoveDatabase->trigger();
    EXPECT_EQ(Alias("Remote"), nullptr);
    EXPECT_EQ(gui::TKeyring::Read(clerk.User, remote.location()), std::nullopt);
}

} // namespace
