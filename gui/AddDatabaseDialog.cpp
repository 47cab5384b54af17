/*
 * Collects an alias's location, name and login, tries the connection on request and saves the
 * result through SaveAlias. Edits of the location run through LocationEdited, which proposes a
 * name and clears the last result. A test copies the fields into Probe_ and hands it to Job_,
 * whose worker thread connects while the window stays responsive. ShowTestOutcome gets the answer
 * back on the window's thread and keeps a failure in FailedLocation_. AddClick consults that
 * record, saves the alias, then deals with the password, and closes the dialog only when nothing
 * was declined or threw.
 */
#include "AddDatabaseDialog.h"

#include "AliasLogin.h"
#include "IBDatabase.h"
#include "Keyring.h"
#include "ktDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace gui {

namespace {

// The file name without folder and extension, as an alias; empty for host:path.
QString ProposedAlias(const QString& location)
{
    // Proposes a name for absolute paths only: "/data/emp.v2.fdb" gives "emp.v2", as just the last
    // extension is cut. For "host:/data/emp.fdb" the result is empty, and LocationEdited then
    // empties an alias field that held a mere proposal.
    if (!location.startsWith('/'))
        return {};
    return QFileInfo(location).completeBaseName();
}

} // namespace

TAddDatabaseDialog::TAddDatabaseDialog(QWidget* parent, const TAliasEntry* editing)
    : QDialog(parent), OldName_(editing ? editing->Name : std::string())
{
    setWindowTitle(editing ? QStringLiteral("Edit Database") : QStringLiteral("Add Database"));
    Location_Edit = new QLineEdit(this);
    Location_Edit->setPlaceholderText(QStringLiteral("/path/to/file.fdb or host:/path/to/file.fdb"));
    Browse_Button = new QPushButton(QStringLiteral("Browse…"), this);
    Alias_Edit = new QLineEdit(this);
    User_Edit = new QLineEdit(this);
    User_Edit->setPlaceholderText(QString::fromStdString("as the environment says, else " + EnvironmentLogin().User));
    Password_Edit = new QLineEdit(this);
    Password_Edit->setEchoMode(QLineEdit::Password);
    Password_Edit->setPlaceholderText(QStringLiteral("asked for when the server wants one"));
    Role_Edit = new QLineEdit(this);
    Role_Edit->setPlaceholderText(QStringLiteral("none"));
    Remember_CheckBox = new QCheckBox(QStringLiteral("Remember in the keyring"), this);
    Remember_CheckBox->setToolTip(QStringLiteral("The password goes to the desktop's keyring, never to a file"));
    Test_Button = new QPushButton(QStringLiteral("Test Connection"), this);
    Result_Label = new QLabel(this);
    Result_Label->setWordWrap(true);
    // An empty target does not disable the Add button: SaveAlias throws in that case, and AddClick
    // shows its message.
    const std::string target = AliasFileForWriting();
    Target_Label = new QLabel(target.empty() ? QStringLiteral("The alias file could not be read: no alias can be added.")
                                             : QStringLiteral("The alias is added to %1").arg(QString::fromStdString(target)),
                              this);
    Target_Label->setWordWrap(true);
    Target_Label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    Add_Button = buttons->addButton(editing ? QStringLiteral("Save") : QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    Cancel_Button = buttons->addButton(QDialogButtonBox::Cancel);

    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(Location_Edit, 1);
    locationRow->addWidget(Browse_Button);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Database:"), locationRow);
    form->addRow(QStringLiteral("Alias:"), Alias_Edit);
    form->addRow(QStringLiteral("User:"), User_Edit);
    form->addRow(QStringLiteral("Password:"), Password_Edit);
    form->addRow(QStringLiteral("Role:"), Role_Edit);
    form->addRow(QString(), Remember_CheckBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Test_Button, 0, Qt::AlignLeft);
    layout->addWidget(Result_Label);
    layout->addStretch();
    layout->addWidget(Target_Label);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());

    connect(Browse_Button, &QPushButton::clicked, this, &TAddDatabaseDialog::BrowseClick);
    connect(Test_Button, &QPushButton::clicked, this, &TAddDatabaseDialog::TestConnectionClick);
    // textEdited reports the user's typing but not setText. A proposed name therefore does not
    // count as typed, and BrowseClick, which sets the text itself, has to call LocationEdited.
    connect(Location_Edit, &QLineEdit::textEdited, this, &TAddDatabaseDialog::LocationEdited);
    // Emptying the alias field brings the proposals back, starting with the next edit of the
    // location.
    connect(Alias_Edit, &QLineEdit::textEdited, this, [this] { AliasTyped_ = !Alias_Edit->text().isEmpty(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TAddDatabaseDialog::AddClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (editing) {
        Location_Edit->setText(QString::fromStdString(editing->Location));
        Alias_Edit->setText(QString::fromStdString(editing->Name));
        User_Edit->setText(QString::fromStdString(editing->User));
        Role_Edit->setText(QString::fromStdString(editing->Role));
        // The name of an existing alias counts as typed; otherwise a new location would rename the
        // alias to its file name.
        AliasTyped_ = true;
    }
}

TAliasEntry TAddDatabaseDialog::Entry() const
{
    // The password is left out on purpose of the structure: what SaveAlias receives goes to the
    // alias file, while the password travels separately to RememberPassword.
    return {Alias_Edit->text().trimmed().toStdString(), Location_Edit->text().trimmed().toStdString(),
            User_Edit->text().trimmed().toStdString(), Role_Edit->text().trimmed().toStdString()};
}

void TAddDatabaseDialog::BrowseClick()
{
    TktFileDialogRequest request;
    request.Title = "Choose a Firebird database";
    request.Filter = "Firebird databases (*.fdb)|*.fdb;*.FDB|All files|*";
    request.FileName = Location_Edit->text().toStdString();
    if (const auto chosen = ktDialogs().OpenFileDialog(request)) {
        Location_Edit->setText(QString::fromStdString(*chosen));
        LocationEdited();
    }
}

void TAddDatabaseDialog::LocationEdited()
{
    // A name the user typed stays as it is. The result is cleared in both cases, since it spoke of
    // the former location.
    if (!AliasTyped_)
        Alias_Edit->setText(ProposedAlias(Location_Edit->text().trimmed()));
    Result_Label->clear();
}

TAddDatabaseDialog::~TAddDatabaseDialog()
{
    // Cancels a running test and waits at most LetGoWaitMs, then detaches the thread. LetGo also
    // drops the finish callback, which holds this dialog's pointer, so it must run while the
    // members still exist. Job_'s own destructor then finds nothing to wait for.
    Job_.LetGo(TBackgroundJob::LetGoWaitMs);
}

void TAddDatabaseDialog::TestConnectionClick()
{
    const QString location = Location_Edit->text().trimmed();
    if (location.isEmpty()) {
        ShowResult(QStringLiteral("Give the database's location first."), true);
        return;
    }
    // Must come before the setters below: the worker is using Probe_ during a test, and Job_.Start
    // would block the window while it cancels the earlier job.
    if (Job_.Running())
        return;
    const TAliasEntry entry = Entry();
    const TLogin environment = EnvironmentLogin();
    // True when the user named differs from the environment's, so that the environment's password
    // is not sent under another name. With "SYSDBA" in the environment, "bob" and no typed
    // password connects without one; an empty user field takes both name and password from the
    // environment. A typed password wins in each case.
    const bool ownUser = !entry.User.empty() && entry.User != environment.User;
    Probe_->SetDatabaseName(location.toStdString());
    Probe_->SetUserName(entry.User.empty() ? environment.User : entry.User);
    Probe_->SetPassword(!Password_Edit->text().isEmpty() ? Password_Edit->text().toStdString()
                       : ownUser                        ? std::string()
                                                        : environment.Password);
    Probe_->SetRoleName(entry.Role);
    Test_Button->setEnabled(false);
    ShowResult(QStringLiteral("Connecting…"), false);
    // The work holds its own share of Probe_, so the connection object outlives the dialog if the
    // test is let go. Job_ itself keeps only a pointer to it, for cancelling. The location is
    // captured as it was at the click, for ShowTestOutcome to compare.
    Job_.Start(
        *Probe_,
        [probe = Probe_] {
            // An exception here skips ForceClose and reaches ShowTestOutcome as outcome.Error.
            probe->Open();
            probe->ForceClose();
        },
        [this, location](const TJobOutcome& outcome) { ShowTestOutcome(location, outcome); });
}

void TAddDatabaseDialog::ShowTestOutcome(const QString& location, const TJobOutcome& outcome)
{
    // Comes before the check of the location, so that the button also works again when the answer
    // is dropped.
    Test_Button->setEnabled(true);
    if (Location_Edit->text().trimmed() != location)
        return; // the location changed meanwhile: the answer is not about it
    // A success clears the record, so a location that failed once and then connected raises no
    // question in AddClick.
    FailedLocation_ = outcome.Error ? location : QString();
    if (!outcome.Error) {
        ShowResult(QStringLiteral("Connected."), false);
        return;
    }
    // An exception_ptr gives no access to its message; rethrowing it is the way to reach what().
    try {
        std::rethrow_exception(outcome.Error);
    } catch (const std::exception& e) {
        ShowResult(QStringLiteral("Could not connect: %1").arg(QString::fromStdString(e.what())), true);
    }
}

void TAddDatabaseDialog::AddClick()
{
    if (!AddedDespiteFailedTest())
        return;
    try {
        const TAliasEntry entry = Entry();
        // The order matters: SaveAlias throws for a bad name, location or file, and then neither
        // the remembered logins nor the keyring have been touched. AddedAlias_ is set last, so it
        // names an alias only after the steps before it went through.
        SaveAlias(entry, OldName_);
        RememberPassword(entry);
        AddedAlias_ = entry.Name;
    } catch (const std::exception& e) {
        ShowResult(QString::fromStdString(e.what()), true);
        return;
    }
    accept();
}

bool TAddDatabaseDialog::AddedDespiteFailedTest()
{
    // Compares the location alone. After "a:/x.fdb" failed, changing the field to "b:/x.fdb" saves
    // without a question, while a new password for "a:/x.fdb" still asks until a test succeeds.
    if (FailedLocation_.isEmpty() || FailedLocation_ != Location_Edit->text().trimmed())
        return true;
    return ktDialogs().MessageBox("The connection test of " + FailedLocation_.toStdString() +
                                      " failed. Keep the alias all the same?",
                                  windowTitle().toStdString(), TktMsgButtons::YesNo,
                                  TktMsgIcon::Warning) == TktModalResult::Yes;
}

void TAddDatabaseDialog::RememberPassword(const TAliasEntry& entry)
{
    // A login given in this process for the location gives way to the alias's new one.
    ForgetLoginForLocation(entry.Location);
    // Write stands last in the condition, so the message appears only when a password was to be
    // stored and the keyring refused it. The entry is filed under user and location, not under the
    // alias, and so needs a user name.
    if (Remember_CheckBox->isChecked() && !entry.User.empty() && !Password_Edit->text().isEmpty() &&
        !TKeyring::Write(entry.User, entry.Location, Password_Edit->text().toStdString()))
        ktDialogs().MessageBox("No keyring service took the password: it will be asked for when connecting.",
                               windowTitle().toStdString(), TktMsgButtons::OK, TktMsgIcon::Information);
}

void TAddDatabaseDialog::ShowResult(const QString& text, bool failed)
{
    Result_Label->setStyleSheet(failed ? QStringLiteral("color: #b00020") : QStringLiteral("color: #1b5e20"));
    Result_Label->setText(text);
}

std::string ExecAddDatabaseDialog(QWidget* parent, const TAliasEntry* editing)
{
    // The dialog lives on the stack: a test still running when the window closes is let go as this
    // function returns.
    TAddDatabaseDialog dialog(parent, editing);
    return dialog.exec() == QDialog::Accepted ? dialog.AddedAlias() : std::string();
}

} // namespace gui
