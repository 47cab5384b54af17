#pragma once
// What the windows' login tests need beside a server user: a real Secret
// Service (a private session bus with gnome-keyring-daemon, unlocked, its
// files in a home folder of the test's own) and answers to the login dialog.

#include "AliasLogin.h"
#include "Keyring.h"
#include "LoginDialog.h"
#include "modal.h"
#include "process.h"
#include "server_user.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace guitest {

using testsupport::FilesHolding;
using testsupport::TEnvironment;
using testsupport::TServerUser;

// The session bus and the keyring of this process, for its whole life: the
// bus libraries keep their first connection.
class TSecretService {
public:
    static TSecretService& Instance()
    {
        static TSecretService service;
        return service;
    }
    bool Running() const { return why_.empty() && busPid_ > 0; }
    const std::string& Why() const { return why_; }
    const std::string& Home() const { return home_.path(); }

    ~TSecretService()
    {
        if (busPid_ > 0)
            ::kill(busPid_, SIGTERM); // the keyring daemon ends with its bus
    }

private:
    TSecretService()
    {
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home_.path() + "/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home_.path().c_str(), 1);
        const testsupport::ProcessResult bus =
            testsupport::runProcess("dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1"});
        std::istringstream lines(bus.out);
        std::string address, pid;
        std::getline(lines, address);
        std::getline(lines, pid);
        if (bus.exitCode != 0 || address.empty() || pid.empty()) {
            why_ = "no session bus: " + bus.err;
            return;
        }
        busPid_ = std::stoi(pid);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        const testsupport::ProcessResult keyring = testsupport::runProcess(
            "gnome-keyring-daemon", {"--unlock", "--components=secrets"}, {"keyring unlock words", {}, {}});
        if (keyring.exitCode != 0)
            why_ = "no keyring daemon: " + keyring.err;
    }

    testsupport::TempFolder home_;
    pid_t busPid_ = -1;
    std::string why_;
};

// Starts the process's Secret Service at the start of a test (a test
// without one fails) and lets logins find its passwords, as the programs do.
inline void StartSecretService()
{
    if (!TSecretService::Instance().Running())
        ADD_FAILURE() << TSecretService::Instance().Why();
    gui::UseKeyringForLogins();
}

// One answer to the login dialog, and what the dialog showed.
struct TLoginAnswer {
    TLoginAnswer(std::string password, bool remember) : Password(std::move(password)), Remember(remember) {}
    std::string Password;
    bool Remember;
    // What the dialog showed, once it did.
    bool Asked = false;
    QString Reason;
    std::string User;
};

// Answers the login dialogs to come, in turn (each answer waits for its
// dialog up to 5 s); `answers` must outlive them.
inline void AnswerLogins(std::vector<TLoginAnswer>& answers, std::size_t next = 0)
{
    if (next >= answers.size())
        return;
    OnNextModal<gui::TLoginDialog>([&answers, next](gui::TLoginDialog& dialog) {
        TLoginAnswer& answer = answers[next];
        answer.Asked = true;
        answer.Reason = dialog.Reason_Label->text();
        answer.User = dialog.User_Edit->text().toStdString();
        dialog.Password_Edit->setText(QString::fromStdString(answer.Password));
        dialog.Remember_CheckBox->setChecked(answer.Remember);
        AnswerLogins(answers, next + 1);
        QTest::mouseClick(dialog.Connect_Button, Qt::LeftButton);
    });
}

} // namespace guitest
