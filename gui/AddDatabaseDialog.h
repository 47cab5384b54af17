#pragma once
// "Add Database…": a database file (.fdb) or host:path, the alias to call it
// by, a connection test, and the alias file it is added to.

#include "BackgroundJob.h"
#include "IBDatabase.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

class TAddDatabaseDialog : public QDialog {
    Q_OBJECT

public:
    explicit TAddDatabaseDialog(QWidget* parent = nullptr);
    // A connection test the server does not answer is left to end on its own.
    ~TAddDatabaseDialog() override;

    // The alias added, once the dialog was accepted.
    const std::string& AddedAlias() const { return AddedAlias_; }

    // --- gestures, also driven by tests
    void BrowseClick();
    // Opens and closes a connection to the location off the window's thread;
    // says "Connecting…" meanwhile, and then how it went.
    void TestConnectionClick();
    // Adds the alias and closes; on an error the dialog stays open and says why.
    void AddClick();

    QLineEdit* Location_Edit;
    QPushButton* Browse_Button;
    QLineEdit* Alias_Edit;
    QPushButton* Test_Button;
    QLabel* Result_Label;
    QLabel* Target_Label;
    QPushButton* Add_Button;
    QPushButton* Cancel_Button;

private:
    void LocationEdited();
    void ShowResult(const QString& text, bool failed);
    void ShowTestOutcome(const QString& location, const TJobOutcome& outcome);

    std::string AddedAlias_;
    // The name proposed from the file name until the user types one.
    bool AliasTyped_ = false;
    std::shared_ptr<TIBDatabase> Probe_ = std::make_shared<TIBDatabase>(); // the connection test's attachment
    TBackgroundJob Job_;
};

// Opens the dialog; the alias added, or empty when cancelled.
std::string ExecAddDatabaseDialog(QWidget* parent);


} // namespace gui
