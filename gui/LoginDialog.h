#pragma once
// "Log in": the user name, password and role for a database whose server
// refused the login, with the server's reason, and whether to remember the
// password in the desktop's keyring (or that there is none to remember it in).

#include "LoginFile.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

class TLoginDialog : public QDialog {
    Q_OBJECT

public:
    // `proposed` fills user and role (never the password); `reason` is the
    // server's message; `keyringAvailable` enables "Remember in the keyring".
    TLoginDialog(QWidget* parent, const std::string& alias, const std::string& location, const TLogin& proposed,
                 const std::string& reason, bool keyringAvailable);

    TLogin Login() const;
    bool Remember() const;

    QLabel* Reason_Label;
    QLineEdit* User_Edit;
    QLineEdit* Password_Edit;
    QLineEdit* Role_Edit;
    QCheckBox* Remember_CheckBox;
    QLabel* Keyring_Label;
    QPushButton* Connect_Button;
    QPushButton* Cancel_Button;
};

} // namespace gui
