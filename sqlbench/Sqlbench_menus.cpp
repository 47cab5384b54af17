// Sqlbench's window: the script file the editor's text belongs to, the text
// kept on disk as it is typed, and the menus that list every command.
#include "Sqlbench_frm.h"

#include "TerminationSignals.h"
#include "WindowMenus.h"
#include "ktSuite.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

// The steps depend on each other: Unsaved is built from the finished Script and takes its
// ShowProblem from the ShowStatus set just before. Restoring comes after both are wired, so that a
// problem met while restoring has a place to be shown.
void TForm1::CreateScriptFile()
{
    Script = new TScriptFile(*Input_Query_UIMemo, *this);
    Script->ShowStatus = [this](const QString& message) { statusBar()->showMessage(message); };
    Unsaved = new TUnsavedText(*Input_Query_UIMemo, *Script);
    Unsaved->ShowProblem = Script->ShowStatus;
    // Both conditions must hold for the message: text was restored, and the script counts as
    // modified with it. Restored text that leaves the script unmodified comes back without a word.
    if (Unsaved->RestoreMostRecent() && Script->Modified())
        statusBar()->showMessage(QStringLiteral("The unsaved text of the last session is back"));
    FindReplace = new gui::TFindReplace(*Input_Query_UIMemo, this);
}

// Returns true when the window may close. `discarded` is written only once the user has been
// asked; on the signal path it keeps the value it came with, so the caller must initialise it.
bool TForm1::AskAboutUnsavedText(bool& discarded)
{
    // A signal cannot ask: the text stays kept, to come back at the next start.
    if (gui::TTerminationSignals::ClosingOnSignal())
        return true;
    const TScriptFile::TAnswer answer = Script->AskToSave();
    // Saved and discarded text both let the window close, and this flag is how the caller tells
    // them apart.
    discarded = answer == TScriptFile::TAnswer::Discarded;
    return answer != TScriptFile::TAnswer::Cancelled;
}

// Call this after the buttons, the transaction bar, the plan view and the script file exist,
// because the menus dereference them while being built. The order of the calls is the order of the
// menus on the bar, with Help last.
void TForm1::CreateMenus()
{
    CreateFileMenu();
    CreateEditMenu();
    CreateQueryMenu();
    Help_Menu = gui::AddHelpMenu(*menuBar(), QStringLiteral("Sqlbench"),
                                 QStringLiteral("Sqlbench %1: runs SQL against the databases of the alias file.")
                                     .arg(QString::fromLatin1(ktSuite::Version)));
}

void TForm1::CreateFileMenu()
{
    File_Menu = menuBar()->addMenu(QStringLiteral("&File"));
    gui::AddCommand(*File_Menu, QStringLiteral("&New"), {QKeySequence::New}, [this] { Script->New(); });
    gui::AddCommand(*File_Menu, QStringLiteral("&Open…"), {QKeySequence::Open}, [this] { Script->Open(); });
    Recent_Menu = File_Menu->addMenu(QStringLiteral("Open &Recent"));
    // The list is built again each time the submenu opens, so files opened or saved since then
    // need no update here.
    connect(Recent_Menu, &QMenu::aboutToShow, this, &TForm1::ShowRecentFiles);
    // Filled once at the start as well, so the submenu has entries before it is first opened. This
    // reads Script at once, which is why CreateScriptFile has to come first.
    ShowRecentFiles();
    gui::AddCommand(*File_Menu, QStringLiteral("&Save"), {QKeySequence::Save}, [this] { Script->Save(); });
    gui::AddCommand(*File_Menu, QStringLiteral("Save &As…"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                    [this] { Script->SaveAs(); });
    File_Menu->addSeparator();
    // Export and Add Database are passed as their existing buttons, where the entries above bring
    // a function of their own.
    gui::AddButtonCommand(*File_Menu, *Export_UIButton, QStringLiteral("&Export…"));
    gui::AddButtonCommand(*File_Menu, *AddDatabase_UIButton, QStringLiteral("Add &Database…"));
    File_Menu->addSeparator();
    // Quit goes through close(), so closeEvent decides here just as it does for the window's own
    // close button.
    gui::AddCommand(*File_Menu, QStringLiteral("&Quit"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
}

// Rebuilds the submenu from nothing. Clearing first keeps entries from piling up, since this runs
// at each opening.
void TForm1::ShowRecentFiles()
{
    Recent_Menu->clear();
    const QStringList files = Script->RecentFiles();
    // `file` is captured by value: the entry is chosen long after this loop and its list are gone,
    // so a reference would dangle.
    for (const QString& file : files)
        gui::AddCommand(*Recent_Menu, file, {}, [this, file] { Script->OpenFile(file); });
    // With no files the submenu shows one disabled entry that explains why it is empty.
    if (files.isEmpty())
        Recent_Menu->addAction(QStringLiteral("No recent files"))->setEnabled(false);
}

void TForm1::CreateEditMenu()
{
    Edit_Menu = menuBar()->addMenu(QStringLiteral("&Edit"));
    // The functions below capture the memo this reference is bound to, not a local copy, so they
    // stay valid after the method returns for as long as the editor lives.
    gui::TMemo& editor = *Input_Query_UIMemo;
    // The editor handles these keys itself; the menu offers them too.
    gui::AddWidgetCommand(*Edit_Menu, editor, QStringLiteral("&Undo"), {QKeySequence::Undo}, [&editor] { editor.undo(); });
    gui::AddWidgetCommand(*Edit_Menu, editor, QStringLiteral("&Redo"), {QKeySequence::Redo}, [&editor] { editor.redo(); });
    Edit_Menu->addSeparator();
    gui::AddWidgetCommand(*Edit_Menu, editor, QStringLiteral("Cu&t"), {QKeySequence::Cut}, [&editor] { editor.cut(); });
    gui::AddWidgetCommand(*Edit_Menu, editor, QStringLiteral("&Copy"), {QKeySequence::Copy}, [&editor] { editor.copy(); });
    gui::AddWidgetCommand(*Edit_Menu, editor, QStringLiteral("&Paste"), {QKeySequence::Paste},
                          [&editor] { editor.paste(); });
    gui::AddWidgetCommand(*Edit_Menu, editor, QStringLiteral("Select &All"), {QKeySequence::SelectAll},
                          [&editor] { editor.selectAll(); });
    Edit_Menu->addSeparator();
    gui::AddCommand(*Edit_Menu, QStringLiteral("&Find…"), {QKeySequence(Qt::CTRL | Qt::Key_F)},
                    [this] { FindReplace->ShowFind(); });
    gui::AddCommand(*Edit_Menu, QStringLiteral("R&eplace…"), {QKeySequence(Qt::CTRL | Qt::Key_H)},
                    [this] { FindReplace->ShowReplace(); });
    gui::AddCommand(*Edit_Menu, QStringLiteral("Find &Next"), {QKeySequence(Qt::Key_F3)},
                    [this] { FindReplace->FindNext(false); });
    // The argument of FindNext is the direction: true searches backwards, false forwards.
    gui::AddCommand(*Edit_Menu, QStringLiteral("Find Pre&vious"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)},
                    [this] { FindReplace->FindNext(true); });
    Edit_Menu->addSeparator();
    gui::AddListedKey(*Edit_Menu, QStringLiteral("Complete &Name"), QKeySequence(Qt::CTRL | Qt::Key_Space),
                      [this] { Completion->OfferAtCursor(); });
    // Step counts back in time: 1 goes to an older text, -1 to a newer one.
    gui::AddListedKey(*Edit_Menu, QStringLiteral("&Older Text from History"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                      [this] { History->Step(1); });
    gui::AddListedKey(*Edit_Menu, QStringLiteral("Ne&wer Text from History"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                      [this] { History->Step(-1); });
}

void TForm1::CreateQueryMenu()
{
    Query_Menu = menuBar()->addMenu(QStringLiteral("&Query"));
    // Qt tells the main Return key from the keypad's Enter, so both are given for the same
    // command.
    gui::AddButtonCommand(*Query_Menu, *Run_Query_UIButton, QStringLiteral("Run &Query"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    gui::AddButtonCommand(*Query_Menu, *Run_Script_UIButton, QStringLiteral("Run &Script"), {QKeySequence(Qt::Key_F9)});
    gui::AddButtonCommand(*Query_Menu, *PlanView->Plan_UIButton, QStringLiteral("&Plan"),
                          {QKeySequence(Qt::CTRL | Qt::Key_P)});
    gui::AddButtonCommand(*Query_Menu, *Cancel_UIButton, QStringLiteral("Ca&ncel"), {QKeySequence(Qt::Key_Escape)});
    Query_Menu->addSeparator();
    gui::AddButtonCommand(*Query_Menu, *TransactionBar->Commit_UIButton, QStringLiteral("&Commit"),
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    gui::AddButtonCommand(*Query_Menu, *TransactionBar->Rollback_UIButton, QStringLiteral("&Rollback"),
                          {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    Query_Menu->addSeparator();
    gui::AddListedKey(*Query_Menu, QStringLiteral("Read &All Rows (in the grid)"),
                      QKeySequence(Qt::CTRL | Qt::Key_End), [this] {
                          // As the key pressed in the grid.
                          QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                          // sendEvent delivers before it returns and does not take ownership, so
                          // the event can live on the stack; postEvent would need one on the heap.
                          // DBGrid1 is read when the entry is chosen, so the key reaches the grid
                          // of the result tab current then, wherever the focus is.
                          QCoreApplication::sendEvent(DBGrid1, &key);
                      });
}
