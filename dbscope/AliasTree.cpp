/*
 * Runs a tree of three levels: a root, the database aliases under it, and the tables and views
 * under an alias. SetAliases builds the first two and must come first, since AddAlias and
 * ReplaceAlias take the root for granted; AddTables fills an alias later, when it is the current
 * item. The event filter sees mouse and key events before the tree does and stores the pointer's
 * place in FMouseX and FMouseY. The copy actions work from that place, not from the selection, and
 * ChosenAlias tries it first.
 */
#include "AliasTree.h"

#include "AliasFile.h"

#include "ErrorBox.h"
#include "TreeHitTest.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {

// A press, release or double click of the right mouse button.
bool RightButtonEvent(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent&>(event).button() == Qt::RightButton;
    default:
        return false;
    }
}

// Marks a view's node.
constexpr int kViewRole = Qt::UserRole + 1;

const char* const NoAliasesHint = "No databases yet: right-click here and choose \"Add Database…\"";

} // namespace

// Counts the steps up to the top: the root is 0, an alias 1, a table or view 2.
int NodeLevel(const QTreeWidgetItem& node)
{
    int level = 0;
    for (const QTreeWidgetItem* parent = node.parent(); parent; parent = parent->parent())
        ++level;
    return level;
}

std::string Caption(const QTreeWidgetItem& node)
{
    return node.text(0).toStdString();
}

bool IsViewNode(const QTreeWidgetItem& node)
{
    // A node without this mark has an invalid QVariant here, which reads as false.
    return node.data(0, kViewRole).toBool();
}

void CopyToClipboard(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

TAliasTree::TAliasTree(QWidget* parent, std::function<std::string(const std::string& alias)> databasePath)
    : QObject(parent), Tree(new QTreeWidget(parent)), PopupMenu(new QMenu(Tree)),
      CopyNode(PopupMenu->addAction(QStringLiteral("Copy Node Value"))),
      CopyDatabasePath(PopupMenu->addAction(QStringLiteral("Copy Database Path"))),
      AddDatabase(PopupMenu->addAction(QStringLiteral("Add Database…"))),
      FDatabasePath(std::move(databasePath))
{
    CreateTree();
    // Mouse events arrive at the viewport and key events at the tree itself, so both are watched.
    Tree->viewport()->installEventFilter(this);
    Tree->installEventFilter(this);
    // The point is in the viewport's coordinates, so it is the viewport that maps it.
    connect(Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { PopupMenu->popup(Tree->viewport()->mapToGlobal(point)); });
    connect(CopyNode, &QAction::triggered, this, gui::Guarded([this] { CopyNodeClick(); }));
    connect(CopyDatabasePath, &QAction::triggered, this, gui::Guarded([this] { CopyDatabasePathClick(); }));
}

TAliasTree::~TAliasTree()
{
    // The tree outlives this filter when its window is destroyed.
    Tree->viewport()->removeEventFilter(this);
    Tree->removeEventFilter(this);
}

void TAliasTree::CreateTree()
{
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setIndentation(19);
    Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, Qt reports moves just while a button is down, and the stored pointer place
    // would go stale.
    Tree->setMouseTracking(true);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The selection stays visible while the tree has no focus.
    QPalette palette = Tree->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    Tree->setPalette(palette);
}

void TAliasTree::SetAliases(const TStringList& aliases, const std::string& aliasFile)
{
    // Made before ShowAliasFile, which sets its tip on Root().
    auto* root = new QTreeWidgetItem(Tree, QStringList(QStringLiteral("Qel")));
    FAliasFile = aliasFile;
    ShowAliasFile();
    for (const std::string& alias : aliases) {
        auto* node = new QTreeWidgetItem(root, QStringList(QString::fromStdString(alias)));
        // Shows the expand button although the node has no children yet; AddTables brings them.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (aliases.Count() == 0) {
        auto* hint = new QTreeWidgetItem(root, QStringList(QString::fromUtf8(NoAliasesHint)));
        // Keeps the hint from being selected, and is the mark by which AddAlias and ReplaceAlias
        // tell it from an alias.
        hint->setFlags(Qt::NoItemFlags);
        hint->setToolTip(0, hint->text(0));
    }
    root->setExpanded(true);
}

QTreeWidgetItem* TAliasTree::Root() const
{
    return Tree->topLevelItem(0);
}

void TAliasTree::ShowAliasFile()
{
    Root()->setToolTip(0, gui::AliasFileTip(FAliasFile));
}

void TAliasTree::AddAlias(const std::string& alias)
{
    QTreeWidgetItem* root = Root();
    ShowAliasFile();
    const QString caption = QString::fromStdString(alias);
    // Goes backwards so that taking out the hint does not shift the children still to be looked
    // at. An alias already shown, in whatever case, ends the call with no node added.
    for (int i = root->childCount() - 1; i >= 0; --i) {
        if (root->child(i)->flags() == Qt::NoItemFlags)
            delete root->takeChild(i);
        else if (root->child(i)->text(0).compare(caption, Qt::CaseInsensitive) == 0)
            return;
    }
    auto* node = new QTreeWidgetItem(root, QStringList(caption));
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    Tree->scrollToItem(node);
}

std::string TAliasTree::ChosenAlias() const
{
    // The pointer comes first, as a right click leaves the current item alone; the current item
    // serves when the pointer is on no node.
    const QTreeWidgetItem* node = NodeUnderMouse();
    if (!node)
        node = Tree->currentItem();
    if (!node || NodeLevel(*node) == 0)
        return {};
    return Caption(NodeLevel(*node) == 1 ? *node : *node->parent());
}

void TAliasTree::ReplaceAlias(const std::string& oldName, const std::string& newName)
{
    QTreeWidgetItem* root = Root();
    const QString caption = QString::fromStdString(oldName);
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        if (node->flags() == Qt::NoItemFlags || node->text(0).compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        // Moves the current item to the root when it is this node or lies below it, before those
        // items are deleted.
        for (const QTreeWidgetItem* at = Tree->currentItem(); at; at = at->parent())
            if (at == node)
                Tree->setCurrentItem(root);
        if (newName.empty()) {
            delete root->takeChild(i);
        } else {
            // The tables listed were read under the old entry; once they are gone, AddTables can
            // fill the node again.
            qDeleteAll(node->takeChildren());
            node->setText(0, QString::fromStdString(newName));
        }
        return;
    }
}

void TAliasTree::AddTables(const TStringList& tables, const std::vector<std::string>& views)
{
    QTreeWidgetItem* node = Tree->currentItem();
    // Fills an alias once: a node that has children is left as it is.
    if (!node || NodeLevel(*node) != 1 || node->childCount() > 0)
        return;
    for (const std::string& table : tables)
        new QTreeWidgetItem(node, QStringList(QString::fromStdString(table)));
    for (const std::string& view : views) {
        auto* item = new QTreeWidgetItem(node, QStringList(QString::fromStdString(view)));
        item->setData(0, kViewRole, true);
        item->setToolTip(0, QStringLiteral("View"));
        QFont font = item->font(0);
        font.setItalic(true);
        item->setFont(0, font);
    }
    node->setExpanded(true);
}

bool TAliasTree::eventFilter(QObject* watched, QEvent* event)
{
    bool used = false;
    gui::Guarded([&] {
        if (watched == Tree->viewport() && RightButtonEvent(*event)) {
            // The popup menu acts on the node under the pointer; the tree's
            // selection, and with it the connection and the grid, stay.
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            MouseMoved(point.x(), point.y());
            used = true;
        } else if (watched == Tree->viewport() && event->type() == QEvent::MouseMove) {
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            MouseMoved(point.x(), point.y());
        } else if (watched == Tree->viewport() && event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The event is not marked as used, so the tree still handles the click itself after
            // this.
            Clicked();
        } else if (watched == Tree && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // True for the copy keys, which then do not reach the tree's own key handling.
            used = KeyDown(key->key(), key->modifiers());
        }
    })();
    return used || QObject::eventFilter(watched, event);
}

void TAliasTree::MouseMoved(int x, int y)
{
    FMouseX = x;
    FMouseY = y;
}

void TAliasTree::Clicked()
{
    const QPoint mouse(FMouseX, FMouseY);
    QTreeWidgetItem* node = Tree->itemAt(mouse);
    if (node == Tree->currentItem())
        return;
    // A click on a caption is left to the tree; what goes on from here is a click on an expand
    // button.
    if (HitTest(*Tree, mouse).Where != THitTest::htOnButton)
        return;
    // Looks 20 pixels to the right, just over the indentation of 19, to reach the caption: a click
    // at x = 10 looks at x = 30. Using a node's expand button thus makes that node current.
    if (QTreeWidgetItem* captioned = Tree->itemAt(mouse + QPoint(20, 0)))
        Tree->setCurrentItem(captioned);
}

bool TAliasTree::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is masked out so that Ctrl+Insert counts from the keypad too; Ctrl+Shift+C
    // does not count.
    const bool ctrlAlone = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (!ctrlAlone || (key != Qt::Key_C && key != Qt::Key_Insert))
        return false;
    CopyNodeClick();
    // Reported as used even when the pointer was on no node and nothing was copied.
    return true;
}

QTreeWidgetItem* TAliasTree::NodeUnderMouse() const
{
    const TTreeHit hit = HitTest(*Tree, QPoint(FMouseX, FMouseY));
    return hit.Where == THitTest::htOnItem ? hit.Node : nullptr;
}

void TAliasTree::CopyNodeClick()
{
    QTreeWidgetItem* node = NodeUnderMouse();
    if (!node || Caption(*node).empty())
        return;
    CopyToClipboard(Caption(*node));
}

void TAliasTree::CopyDatabasePathClick()
{
    QTreeWidgetItem* node = NodeUnderMouse();
    // The root stands for no database, so there is no path to copy.
    if (!node || NodeLevel(*node) == 0)
        return;
    const QTreeWidgetItem& aliasNode = NodeLevel(*node) == 1 ? *node : *node->parent();
    CopyToClipboard(FDatabasePath(Caption(aliasNode)));
}
