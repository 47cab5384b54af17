#include "AddDatabaseDialog.h"

#include "AliasFile.h"
#include "IBDatabase.h"
#include "ktDialogs.h"

#include <QApplication>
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
    if (!location.startsWith('/'))
        return {};
    return QFileInfo(location).completeBaseName();
}

} // namespace

TAddDatabaseDialog::TAddDatabaseDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Database"));
    Location_Edit = new QLineEdit(this);
    Location_Edit->setPlaceholderText(QStringLiteral("/path/to/file.fdb or host:/path/to/file.fdb"));
    Browse_Button = new QPushButton(QStringLiteral("Browse…"), this);
    Alias_Edit = new QLineEdit(this);
    Test_Button = new QPushButton(QStringLiteral("Test Connection"), this);
    Result_Label = new QLabel(this);
    Result_Label->setWordWrap(true);
    const std::string target = AliasFileForWriting();
    Target_Label = new QLabel(target.empty() ? QStringLiteral("The alias file could not be read: no alias can be added.")
                                             : QStringLiteral("The alias is added to %1").arg(QString::fromStdString(target)),
                              this);
    Target_Label->setWordWrap(true);
    Target_Label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    Add_Button = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    Cancel_Button = buttons->addButton(QDialogButtonBox::Cancel);

    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(Location_Edit, 1);
    locationRow->addWidget(Browse_Button);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Database:"), locationRow);
    form->addRow(QStringLiteral("Alias:"), Alias_Edit);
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
    connect(Location_Edit, &QLineEdit::textEdited, this, &TAddDatabaseDialog::LocationEdited);
    connect(Alias_Edit, &QLineEdit::textEdited, this, [this] { AliasTyped_ = !Alias_Edit->text().isEmpty(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TAddDatabaseDialog::AddClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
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
    if (!AliasTyped_)
        Alias_Edit->setText(ProposedAlias(Location_Edit->text().trimmed()));
    Result_Label->clear();
}

TAddDatabaseDialog::~TAddDatabaseDialog()
{
    Job_.LetGo(TBackgroundJob::LetGoWaitMs);
}

void TAddDatabaseDialog::TestConnectionClick()
{
    const QString location = Location_Edit->text().trimmed();
    if (location.isEmpty()) {
        ShowResult(QStringLiteral("Give the database's location first."), true);
        return;
    }
    if (Job_.Running())
        return;
    Probe_->SetDatabaseName(location.toStdString());
    Test_Button->setEnabled(false);
    ShowResult(QStringLiteral("Connecting…"), false);
    Job_.Start(
        *Probe_,
        [probe = Probe_] {
            probe->Open();
            probe->ForceClose();
        },
        [this, location](const TJobOutcome& outcome) { ShowTestOutcome(location, outcome); });
}

void TAddDatabaseDialog::ShowTestOutcome(const QString& location, const TJobOutcome& outcome)
{
    Test_Button->setEnabled(true);
    if (Location_Edit->text().trimmed() != location)
        return; // the location changed meanwhile: the answer is not about it
    if (!outcome.Error) {
        ShowResult(QStringLiteral("Connected."), false);
        return;
    }
    try {
        std::rethrow_exception(outcome.Error);
    } catch (const std::exception& e) {
        ShowResult(QStringLiteral("Could not connect: %1").arg(QString::fromStdString(e.what())), true);
    }
}

void TAddDatabaseDialog::AddClick()
{
    try {
        const std::string alias = Alias_Edit->text().trimmed().toStdString();
        AddAlias(alias, Location_Edit->text().toStdString());
        AddedAlias_ = alias;
    } catch (const std::exception& e) {
        ShowResult(QString::fromStdString(e.what()), true);
        return;
    }
    accept();
}

void TAddDatabaseDialog::ShowResult(const QString& text, bool failed)
{
    Result_Label->setStyleSheet(failed ? QStringLiteral("color: #b00020") : QStringLiteral("color: #1b5e20"));
    Result_Label->setText(text);
}

std::string ExecAddDatabaseDialog(QWidget* parent)
{
    TAddDatabaseDialog dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.AddedAlias() : std::string();
}

} // namespace gui
