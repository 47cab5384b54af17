#pragma once
// The tree of aliases and their tables: a root, one node per alias of the
// alias file, the tables below an alias once it was opened. It keeps the
// pointer's last position, so that its popup menu and Ctrl+C act on the
// node under the pointer while the selection stays, and a click on a node's
// expand button selects that node.

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "TStringList.h"

class QAction;
class QEvent;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// 0 for the root, 1 for an alias, 2 for a table.
int NodeLevel(const QTreeWidgetItem& node);
std::string Caption(const QTreeWidgetItem& node);
// A view's node below an alias (shown in italics, "View" as its tooltip).
bool IsViewNode(const QTreeWidgetItem& node);
// Puts the text on the clipboard in place of what it held.
void CopyToClipboard(const std::string& text);

class TAliasTree : public QObject {
public:
    // `databasePath` gives the database location of an alias (the popup
    // menu's "Copy Database Path").
    TAliasTree(QWidget* parent, std::function<std::string(const std::string& alias)> databasePath);
    ~TAliasTree() override;

    // The root (its tooltip names the alias file) and one node per alias;
    // with none, a greyed node that says how to add one.
    void SetAliases(const TStringList& aliases, const std::string& aliasFile);
    // A node for an alias added meanwhile (none for a name the tree shows).
    void AddAlias(const std::string& alias);
    // The alias of the node under the pointer, else of the selected node;
    // empty on the root. The popup menu's alias commands act on it.
    std::string ChosenAlias() const;
    // An alias renamed (its tables go, to be read anew) or, with newName
    // empty, removed; the selection moves to the root when it was in it.
    void ReplaceAlias(const std::string& oldName, const std::string& newName);
    // The tables below the selected alias node, then its views marked as
    // views, unless it has them already.
    void AddTables(const TStringList& tables, const std::vector<std::string>& views = {});

    QTreeWidget* const Tree;
    QMenu* const PopupMenu;
    QAction* const CopyNode;
    QAction* const CopyDatabasePath;
    QAction* const AddDatabase;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateTree();
    QTreeWidgetItem* Root() const;
    // The root's tooltip: which alias file, or that it is still to be written.
    void ShowAliasFile();
    void MouseMoved(int x, int y);
    // A click on an expand button selects its node.
    void Clicked();
    // True when the key was used (and is not to reach the tree).
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void CopyNodeClick();
    void CopyDatabasePathClick();
    // The node under the last pointer position when the pointer was on its caption.
    QTreeWidgetItem* NodeUnderMouse() const;

    std::function<std::string(const std::string&)> FDatabasePath;
    std::string FAliasFile;
    int FMouseX = 0;
    int FMouseY = 0;
};
