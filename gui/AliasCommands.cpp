/*
 * Carries out the edit and remove commands for the alias that the FChosenAlias callback names at
 * the moment of the click. Buttons and actions share one path: a button triggers its action, and
 * the action calls the handler. Each handler reads the alias from the registry, lets the user
 * confirm or change it, and emits AliasChanged after the alias file was written. ReplaceAliasItem
 * lets a window carry that change into its box.
 */
#include "AliasCommands.h"

#include "AddDatabaseDialog.h"
#include "AliasFile.h"
#include "AliasLogin.h"
#include "ErrorBox.h"
#include "Keyring.h"
#include "ktDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QVBoxLayout>
#include <QPushButton>

namespace gui {

namespace {

// Text and tooltip are copied once; a later change to the action does not show on the button.
QPushButton* ButtonFor(QAction* action, QWidget* parent, int width)
{
    auto* button = new QPushButton(action->text(), parent);
    button->setFixedWidth(width);
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

TAliasCommands::TAliasCommands(QWidget* window, std::function<std::string()> chosenAlias)
    : QObject(window),
      EditDatabase(new QAction(QStringLiteral("Edit Database…"), window)),
      RemoveDatabase(new QAction(QStringLiteral("Remove Database"), window)),
      FWindow(window),
      FChosenAlias(std::move(chosenAlias))
{
    EditDatabase->setToolTip(QStringLiteral("Change the alias's location, name or login"));
    RemoveDatabase->setToolTip(QStringLiteral("Take the alias out of the alias file (the database stays)"));
    connect(EditDatabase, &QAction::triggered, this, Guarded([this] { EditDatabaseClick(); }));
    connect(RemoveDatabase, &QAction::triggered, this, Guarded([this] { RemoveDatabaseClick(); }));
}

QVBoxLayout* TAliasCommands::Buttons(QWidget* parent, int width) const
{
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(ButtonFor(EditDatabase, parent, width));
    column->addWidget(ButtonFor(RemoveDatabase, parent, width));
    return column;
}

void TAliasCommands::EditDatabaseClick()
{
    const std::string alias = FChosenAlias();
    if (alias.empty())
        return;
    const TAliasEntry entry = ReadAlias(alias);
    // ReadAlias does not fail for an unknown name but leaves the fields empty, so the empty
    // location is the sign.
    if (entry.Location.empty())
        throw std::runtime_error("The alias file has no alias " + alias + ".");
    const std::string saved = ExecAddDatabaseDialog(FWindow, &entry);
    if (saved.empty())
        return;
    // Sent even when the name stayed the same, because the location or login may have changed.
    emit AliasChanged(QString::fromStdString(alias), QString::fromStdString(saved));
}

void TAliasCommands::RemoveDatabaseClick()
{
    const std::string alias = FChosenAlias();
    if (alias.empty())
        return;
    // Read before the removal: location and user are needed afterwards to find the login and the
    // keyring entry.
    const TAliasEntry entry = ReadAlias(alias);
    if (ktDialogs().MessageBox("Remove the alias " + alias + " (" + entry.Location +
                                   ") from the alias file? The database itself stays.",
                               "Remove Database", TktMsgButtons::YesNo, TktMsgIcon::Question) != TktModalResult::Yes)
        return;
    RemoveAlias(alias);
    ForgetLoginForLocation(entry.Location);
    if (!entry.User.empty())
        TKeyring::Remove(entry.User, entry.Location);
    emit AliasChanged(QString::fromStdString(alias), QString());
}

void ReplaceAliasItem(QComboBox& box, const QString& oldName, const QString& newName)
{
    // MatchFixedString compares whole texts without regard to case, so "EMP" finds "emp". A name
    // the box does not list is ignored.
    const int index = box.findText(oldName, Qt::MatchFixedString);
    if (index < 0)
        return;
    if (newName.isEmpty())
        box.removeItem(index);
    else
        box.setItemText(index, newName);
}

} // namespace gui
