#pragma once
// "Add Database…" and "Edit Database…": a database file (.fdb) or host:path,
// the alias to call it by, its login (user and role in the alias file; the
// password only in the keyring, when the user asks), a connection test, and
// the alias file it goes to. An alias whose test failed is added only when
// the user says so.

#include "AliasFile.h"
#include "BackgroundJob.h"
#include "IBDatabase.h"

#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

class TAddDatabaseDialog : public QDialog {
    Q_OBJECT

public:
    // With `editing`, the dialog changes that alias instead of adding one.
    explicit TAddDatabaseDialog(QWidget* parent = nullptr, const TAliasEntry* editing = nullptr);
    // A connection test the server does not answer is left to end on its own.
    ~TAddDatabaseDialog() override;

    // The alias added, once the dialog was accepted.
    const std::string& AddedAlias() const { return AddedAlias_; }

    // --- gestures, also driven by tests
    void BrowseClick();
    // Opens and closes a connection to the location off the window's thread;
    // says "Connecting…" meanwhile, and then how it went.
    void TestConnectionClick();
    // Adds (or saves) the alias and closes; on an error the dialog stays open
    // and says why. After a failed test of the location, asks first.
    void AddClick();

    QLineEdit* Location_Edit;
    QPushButton* Browse_Button;
    QLineEdit* Alias_Edit;
    QLineEdit* User_Edit;
    QLineEdit* Password_Edit;
    QLineEdit* Role_Edit;
    QCheckBox* Remember_CheckBox;
    QPushButton* Test_Button;
    QLabel* Result_Label;
    QLabel* Target_Label;
    QPushButton* Add_Button;
    QPushButton* Cancel_Button;

private:
    void LocationEdited();
    void ShowResult(const QString& text, bool failed);
    void ShowTestOutcome(const QString& location, const TJobOutcome& outcome);
    TAliasEntry Entry() const;
    // True unless the last test of this location failed and the user does not want it anyway.
    bool AddedDespiteFailedTest();
    void RememberPassword(const TAliasEntry& entry);

    std::string OldName_; // the alias edited; empty when adding
    QString FailedLocation_; // the location whose last test failed
    std::string AddedAlias_;
    // The name proposed from the file name until the user types one.
    bool AliasTyped_ = false;
    std::shared_ptr<TIBDatabase> Probe_ = std::make_shared<TIBDatabase>(); // the connection test's attachment
    TBackgroundJob Job_;
};

// Opens the dialog; the alias added (or saved), or empty when cancelled.
std::string ExecAddDatabaseDialog(QWidget* parent, const TAliasEntry* editing = nullptr);


} // namespace gui
