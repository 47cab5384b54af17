/*
 * Builds the login form and hands back what was typed. It neither connects nor stores anything:
 * the caller runs it modally, then reads Login() and Remember() after it was accepted. Whether a
 * keyring is available is decided once, at construction, and governs both the check box and the
 * note below it.
 */
#include "LoginDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

TLoginDialog::TLoginDialog(QWidget* parent, const std::string& alias, const std::string& location,
                           const TLogin& proposed, const std::string& reason, bool keyringAvailable)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Log in to %1").arg(QString::fromStdString(alias)));
    auto* where = new QLabel(QStringLiteral("The server refused the login for %1:").arg(QString::fromStdString(location)), this);
    where->setWordWrap(true);
    Reason_Label = new QLabel(QString::fromStdString(reason), this);
    Reason_Label->setWordWrap(true);
    Reason_Label->setStyleSheet(QStringLiteral("color: #b00020"));
    User_Edit = new QLineEdit(QString::fromStdString(proposed.User), this);
    // Starts empty even though the proposed login has a password member, so the user types it
    // anew.
    Password_Edit = new QLineEdit(this);
    Password_Edit->setEchoMode(QLineEdit::Password);
    Role_Edit = new QLineEdit(QString::fromStdString(proposed.Role), this);
    // Shown only while the field is empty; the role handed back is then an empty string, not
    // "none".
    Role_Edit->setPlaceholderText(QStringLiteral("none"));
    Remember_CheckBox = new QCheckBox(QStringLiteral("Remember in the keyring"), this);
    Remember_CheckBox->setEnabled(keyringAvailable);
    Keyring_Label = new QLabel(keyringAvailable ? QString()
                                                : QStringLiteral("No keyring service is running: the password is "
                                                                 "asked for each time."),
                               this);
    // The note takes up room only when there is no keyring; otherwise it is empty and hidden.
    Keyring_Label->setWordWrap(true);
    Keyring_Label->setVisible(!keyringAvailable);

    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes the button box emit accepted(), which is connected to accept() below;
    // Cancel reaches reject() in the same way through rejected().
    Connect_Button = buttons->addButton(QStringLiteral("Connect"), QDialogButtonBox::AcceptRole);
    Cancel_Button = buttons->addButton(QDialogButtonBox::Cancel);
    Connect_Button->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User:"), User_Edit);
    form->addRow(QStringLiteral("Password:"), Password_Edit);
    form->addRow(QStringLiteral("Role:"), Role_Edit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(Reason_Label);
    layout->addLayout(form);
    layout->addWidget(Remember_CheckBox);
    layout->addWidget(Keyring_Label);
    layout->addWidget(buttons);
    (proposed.User.empty() ? User_Edit : Password_Edit)->setFocus();

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// User and role lose surrounding spaces, so " SYSDBA " gives "SYSDBA". The password is taken
// exactly as typed, because a space can be part of it.
TLogin TLoginDialog::Login() const
{
    return {User_Edit->text().trimmed().toStdString(), Password_Edit->text().toStdString(),
            Role_Edit->text().trimmed().toStdString()};
}

// A disabled box counts as unticked, so without a keyring the answer is false whatever its check
// state.
bool TLoginDialog::Remember() const
{
    return Remember_CheckBox->isEnabled() && Remember_CheckBox->isChecked();
}

} // namespace gui
