// Dbscope's window: the menus, each command with its shortcut.
#include "Dbscope_frm.h"

#include "WindowMenus.h"
#include "ktSuite.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>

namespace {

// Ctrl+C as if pressed in `widget`, which copies what it shows.
void CopyIn(QWidget& widget)
{
    // sendEvent delivers at once, so the event can live on the stack, and it reaches the widget
    // whether or not that has the focus.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendEvent(&widget, &key);
}

} // namespace

// The layout, the alias tree, the buttons and the check boxes must exist before this runs, since
// the menu entries are built from them.
void TForm1::CreateShortcuts()
{
    MenuBar1 = new QMenuBar(this);
    layout()->setMenuBar(MenuBar1);

    QMenu* file = MenuBar1->addMenu(QStringLiteral("&File"));
    file->addAction(AliasTree->AddDatabase);
    gui::AddButtonCommand(*file, *Export_UIButton, QStringLiteral("&Export…"));
    gui::AddButtonCommand(*file, *Save_Column_Widths_UIButton, QStringLiteral("Save Column &Widths"));
    file->addSeparator();
    // close() goes through closeEvent, so an edit that cannot be saved still keeps the window
    // open.
    gui::AddCommand(*file, QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });

    QMenu* edit = MenuBar1->addMenu(QStringLiteral("&Edit"));
    // Tree and grid answer Ctrl+C themselves, depending on the focus. As two active shortcuts of
    // one window the key would be ambiguous to Qt and trigger neither entry.
    gui::AddListedKey(*edit, QStringLiteral("&Copy Node Value (in the tree)"), QKeySequence::Copy,
                      [this] { CopyIn(*TreeView1); });
    gui::AddListedKey(*edit, QStringLiteral("Copy C&ells (in the grid)"), QKeySequence::Copy,
                      [this] { CopySelectedCells(); });
    gui::AddCommand(*edit, QStringLiteral("&Filter"), {QKeySequence::Find}, [this] { FilterBar->Focus(); });

    QMenu* view = MenuBar1->addMenu(QStringLiteral("&View"));
    gui::AddButtonCommand(*view, *Refresh_UIButton, QStringLiteral("&Refresh"), {QKeySequence(Qt::Key_F5)});
    gui::AddButtonCommand(*view, *CountRows_Button, QStringLiteral("&Count Rows"), {QKeySequence(Qt::Key_F6)});
    gui::AddButtonCommand(*view, *Allow_Edits_CheckBox, QStringLiteral("&Allow Edits"));
    gui::AddButtonCommand(*view, *Use_Widths_UICheckBox, QStringLiteral("&Use Column Widths"));

    gui::AddHelpMenu(*MenuBar1, QStringLiteral("Dbscope"),
                     QStringLiteral("Dbscope %1: browses the tables of the databases of the alias file.")
                         .arg(QString::fromLatin1(ktSuite::Version)));
}
