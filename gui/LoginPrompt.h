#pragma once
// A refused login asks instead of failing: the login dialog asks for one,
// with the server's reason; this process keeps the answer for the database's
// location, and the password goes to the keyring when the user chose so
// (otherwise a password remembered for that user and location, which the
// server has just refused, is forgotten).

#include <string>

class QWidget;
class TBasic_DataModule;

namespace gui {

// When the session's last connection was refused for its login, asks once;
// true when a login was given (the caller connects again).
bool AskLogin(QWidget* parent, TBasic_DataModule& session, const std::string& alias);

// After a connection by alias: asks and connects again while the server
// refuses the login. Returns whether the session is connected.
bool AskLoginWhileRefused(QWidget* parent, TBasic_DataModule& session, const std::string& alias);

} // namespace gui
