#pragma once
// "Edit Database…" and "Remove Database" for the alias a window has chosen:
// the edit dialog, or a question, then the alias file. A removed alias's
// remembered password leaves the keyring. The window hears which alias changed.

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QAction;
class QComboBox;
class QVBoxLayout;
class QWidget;

namespace gui {

class TAliasCommands : public QObject {
    Q_OBJECT

public:
    // `chosenAlias` names the alias the commands act on (empty: none).
    TAliasCommands(QWidget* window, std::function<std::string()> chosenAlias);

    // Two buttons of the given width, one above the other, bound to the actions.
    QVBoxLayout* Buttons(QWidget* parent, int width) const;

    void EditDatabaseClick();
    void RemoveDatabaseClick();

    QAction* const EditDatabase;
    QAction* const RemoveDatabase;

signals:
    // newName is empty when the alias was removed.
    void AliasChanged(const QString& oldName, const QString& newName);

private:
    QWidget* FWindow;
    std::function<std::string()> FChosenAlias;
};

// Follows a change of an alias in a box listing aliases.
void ReplaceAliasItem(QComboBox& box, const QString& oldName, const QString& newName);

} // namespace gui
