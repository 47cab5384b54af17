/*
 * Turns a refused login into a question and a new attempt. The session's connection state and last
 * error decide whether to ask, and the answer is kept before the next attempt so that it can be
 * used there.
 */
#include "LoginPrompt.h"

#include "AliasLogin.h"
#include "Basic_Firebird_DataModule.h"
#include "Keyring.h"
#include "LoginDialog.h"

namespace gui {

bool AskLogin(QWidget* parent, TBasic_DataModule& session, const std::string& alias)
{
    TIBDatabase& database = *session.IBDatabase_Basic;
    // Other failures, such as an unreachable server, are left to the caller, since a new password
    // would not cure them.
    if (database.Connected() || !IsLoginRefused(session.ConnectError()))
        return false;
    const std::string location = database.DatabaseName();
    TLoginDialog dialog(parent, alias, location, {database.UserName(), {}, database.RoleName()},
                        session.ConnectError(), TKeyring::Available());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TLogin login = dialog.Login();
    KeepLoginForLocation(location, login);
    if (dialog.Remember())
        TKeyring::Write(login.User, location, login.Password);
    else
        TKeyring::Remove(login.User, location);
    return true;
}

bool AskLoginWhileRefused(QWidget* parent, TBasic_DataModule& session, const std::string& alias)
{
    // Ends once the session is connected, the failure is no longer a refused login, or the user
    // cancels. A session already connected is not asked about at all.
    while (AskLogin(parent, session, alias))
        session.SetDatabaseAlias(alias);
    return session.IBDatabase_Basic->Connected();
}

} // namespace gui
