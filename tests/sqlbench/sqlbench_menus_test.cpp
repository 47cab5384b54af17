// Sqlbench's menus: every command is there with its shortcut, and each one
// reaches what it stands for.
#include "sqlbench_fixture.h"

#include "../gui/modal.h"
#include "AddDatabaseDialog.h"
#include "WindowMenus.h"
#include "ktScriptedDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>

#include <map>
#include <set>

namespace {

using namespace sqlbenchtest;

// Collects the window's commands by their menu path and triggers them as a user would. Files and
// messages are answered by the scripted dialogs, so nothing waits for a person.
class SqlbenchMenus : public SqlbenchWindow {
protected:
    // Every command of the menu bar by its path ("File > Open…").
    std::map<QString, QAction*> Commands() const
    {
        // Each entry of the menu bar must have a menu, since it is dereferenced without a test.
        // The '&' of the mnemonics is removed so that paths read as on the screen.
        std::map<QString, QAction*> commands;
        for (QAction* top : form->menuBar()->actions())
            AddCommands(*top->menu(), top->text().remove('&'), commands);
        return commands;
    }
    static void AddCommands(QMenu& menu, const QString& path, std::map<QString, QAction*>& commands)
    {
        for (QAction* action : menu.actions()) {
            // Text after a tab is the shortcut shown beside the command, so it is cut off:
            // "&Save\tCtrl+S" in the File menu becomes "File > Save".
            const QString name = path + " > " + action->text().section('\t', 0, 0).remove('&');
            // A submenu adds its own commands under the longer path and is not listed itself. Two
            // commands with the same path would share one entry, the later one winning.
            if (action->menu())
                AddCommands(*action->menu(), name, commands);
            else if (!action->isSeparator())
                commands[name] = action;
        }
    }
    // Triggers the command and answers whether `button` was clicked by it.
    bool Clicks(QAction* action, QAbstractButton* button)
    {
        // The spy must exist before the trigger, as it counts only the signals sent after it was
        // made. A count of exactly 1 also catches a command wired to its button twice.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setEnabled(true); // the command follows its button
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        // The click may have started a run; waiting here lets the next check begin with an idle
        // window.
        WaitUntilIdle();
        return clicked.count() == 1;
    }
    gui::TMemo* editor() const { return form->Input_Query_UIMemo; }

    // Declared before the scope, which is built from it and so must be destroyed first.
    TktScriptedDialogs dialogs;
    TktDialogsScope dialogsScope{dialogs};
};

TEST_F(SqlbenchMenus, EachCommandReachesItsAction)
{
    // The alias file is empty, so no database is set up. The run commands are checked only for
    // clicking their buttons, not for what the run brings.
    Start("");
    editor()->setPlainText("select NAME from PARTS");
    const std::map<QString, QAction*> commands = Commands();
    // A missing path is recorded as a failure and gives a null action, which the loop below skips,
    // so one renamed command does not end the whole test.
    const auto command = [&](const char* path) {
        const auto found = commands.find(QString::fromUtf8(path));
        EXPECT_NE(found, commands.end()) << path;
        return found == commands.end() ? nullptr : found->second;
    };
    using Check = std::function<void(QAction*)>;
    // The order of the rows matters, as each check starts from what the ones before it left.
    // Select All makes the selection that Copy and Cut need, Cut gives Undo and Redo something to
    // work on, and Paste inserts what was cut.
    const std::vector<std::pair<const char*, Check>> table = {
        {"Edit > Select All", [&](QAction* a) { a->trigger(); EXPECT_EQ(editor()->textCursor().selectedText(), "select NAME from PARTS"); }},
        {"Edit > Copy", [&](QAction* a) { a->trigger(); }},
        {"Edit > Cut", [&](QAction* a) { a->trigger(); EXPECT_EQ(editor()->toPlainText(), ""); }},
        {"Edit > Undo", [&](QAction* a) { a->trigger(); EXPECT_EQ(editor()->toPlainText(), "select NAME from PARTS"); }},
        {"Edit > Redo", [&](QAction* a) { a->trigger(); EXPECT_EQ(editor()->toPlainText(), ""); }},
        {"Edit > Paste", [&](QAction* a) { a->trigger(); EXPECT_EQ(editor()->toPlainText(), "select NAME from PARTS"); }},
        {"Edit > Find…", [&](QAction* a) { a->trigger(); EXPECT_TRUE(form->FindReplace->isVisible()); EXPECT_EQ(form->FindReplace->windowTitle(), "Find"); }},
        {"Edit > Replace…", [&](QAction* a) { a->trigger(); EXPECT_EQ(form->FindReplace->windowTitle(), "Replace"); }},
        {"Edit > Find Next", [&](QAction* a) {
             // The search starts at the top and ignores case: "name" finds NAME in "select NAME
             // from PARTS" at position 7, just after "select ".
             form->FindReplace->Find_Edit->setText("name");
             editor()->moveCursor(QTextCursor::Start);
             a->trigger();
             EXPECT_EQ(editor()->textCursor().selectionStart(), 7);
         }},
        {"Edit > Find Previous", [&](QAction* a) {
             // The selection still stands at 7 from Find Next, so searching backwards reaches
             // "select" at 0.
             form->FindReplace->Find_Edit->setText("select");
             a->trigger();
             EXPECT_EQ(editor()->textCursor().selectionStart(), 0);
         }},
        {"Edit > Complete Name", [&](QAction* a) {
             editor()->setPlainText("select NAME from PARTS where N");
             editor()->moveCursor(QTextCursor::End);
             a->trigger();
             EXPECT_TRUE(form->Completion->Offered().contains("NOT")) << form->Completion->Offered().join(' ').toStdString();
         }},
        {"Edit > Older Text from History", [&](QAction* a) {
             // The remembered text is the newest entry, so one step back must replace "mine" with
             // it.
             form->History->Remember("select 1 from rdb$database", "x", false);
             editor()->setPlainText("mine");
             a->trigger();
             EXPECT_EQ(editor()->toPlainText(), "select 1 from rdb$database");
         }},
        {"Edit > Newer Text from History", [&](QAction* a) {
             // Two steps towards older texts go past the new entry, so the command has "select 2"
             // to come back to.
             form->History->Remember("select 2 from rdb$database", "x", false);
             form->History->Step(1);
             form->History->Step(1);
             a->trigger();
             EXPECT_EQ(editor()->toPlainText(), "select 2 from rdb$database");
         }},
        {"Query > Run Query", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->Run_Query_UIButton)); }},
        {"Query > Run Script", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->Run_Script_UIButton)); }},
        {"Query > Plan", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->PlanView->Plan_UIButton)); }},
        {"Query > Cancel", [&](QAction* a) {
             // Shows that the command is greyed with its button. Clicks enables the button for the
             // trigger, so it is disabled again afterwards, as no run is going on.
             form->Cancel_UIButton->setEnabled(false);
             EXPECT_FALSE(a->isEnabled());
             EXPECT_TRUE(Clicks(a, form->Cancel_UIButton));
             form->Cancel_UIButton->setEnabled(false);
         }},
        {"Query > Commit", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->TransactionBar->Commit_UIButton)); }},
        {"Query > Rollback", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->TransactionBar->Rollback_UIButton)); }},
        {"Query > Read All Rows (in the grid)", [&](QAction* a) {
             a->trigger(); // no result: nothing to read, nothing runs
             EXPECT_FALSE(form->Running());
         }},
        {"File > Export…", [&](QAction* a) {
             EXPECT_TRUE(Clicks(a, form->Export_UIButton));
             EXPECT_EQ(form->statusBar()->currentMessage(), "No result to export");
         }},
        {"File > Add Database…", [&](QAction* a) {
             // The answer has to be set up before the trigger, because a modal dialog holds up the
             // code that opened it until it is closed.
             guitest::OnNextModal<gui::TAddDatabaseDialog>([](gui::TAddDatabaseDialog& dialog) { dialog.reject(); });
             EXPECT_TRUE(Clicks(a, form->AddDatabase_UIButton));
         }},
        {"File > Save As…", [&](QAction* a) {
             // This writes menu.sql, which the rows for Save, Open Recent and Open go on to use;
             // they must stay below this one.
             dialogs.QueueSaveFile(folder.file("menu.sql"));
             a->trigger();
             EXPECT_EQ(testsupport::readFile(folder.file("menu.sql")), editor()->toPlainText().toStdString());
         }},
        {"File > Save", [&](QAction* a) {
             // No file name is queued here: Save has to write to the file chosen by Save As.
             editor()->appendPlainText("-- more");
             a->trigger();
             EXPECT_EQ(testsupport::readFile(folder.file("menu.sql")), editor()->toPlainText().toStdString());
         }},
        {"File > New", [&](QAction* a) {
             a->trigger();
             EXPECT_EQ(editor()->toPlainText(), "");
             EXPECT_EQ(form->windowTitle(), "Sqlbench");
         }},
        {"File > Open Recent > " , [&](QAction*) {}},
        {"File > Open…", [&](QAction* a) {
             // The text ends in "-- more" only because the Save row wrote that line to the file.
             dialogs.QueueOpenFile(folder.file("menu.sql"));
             a->trigger();
             EXPECT_TRUE(editor()->toPlainText().endsWith("-- more"));
         }},
        {"Help > Keyboard Shortcuts", [&](QAction* a) {
             a->trigger();
             ASSERT_FALSE(dialogs.Calls.empty());
             const std::string& text = dialogs.Calls.back().Text;
             // Each line of the message is a menu path, a tab and the keys, with a comma between
             // alternatives.
             for (const char* line : {"File > Open…\tCtrl+O", "File > Save\tCtrl+S", "Edit > Find…\tCtrl+F",
                                      "Edit > Replace…\tCtrl+H", "Query > Run Script\tF9",
                                      "Query > Run Query\tCtrl+Return, Ctrl+Enter", "Edit > Complete Name\tCtrl+Space"})
                 EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
         }},
        {"Help > About Sqlbench", [&](QAction* a) {
             a->trigger();
             EXPECT_EQ(dialogs.Calls.back().Caption, "About Sqlbench");
         }},
        {"File > Quit", [&](QAction* a) {
             // An unmodified text gives the window no reason to ask about saving. This row closes
             // the window, so it has to stay last.
             editor()->document()->setModified(false);
             a->trigger();
             EXPECT_FALSE(form->isVisible());
         }},
    };
    std::set<QString> tested;
    for (const auto& [path, check] : table) {
        const QString name = QString::fromUtf8(path);
        // The row for this submenu has no check of its own, as the names of its commands depend on
        // the files used. It is handled here, at its place in the order, after menu.sql was saved.
        if (name.startsWith("File > Open Recent > ")) {
            // The signal is sent by hand in place of opening the menu on the screen; the entries
            // are read only after it.
            form->Recent_Menu->aboutToShow();
            const QList<QAction*> recent = form->Recent_Menu->actions();
            ASSERT_FALSE(recent.isEmpty());
            EXPECT_EQ(recent.front()->text().toStdString(), folder.file("menu.sql"));
            // With the editor emptied first, the text found below can come only from the file
            // opened by the entry.
            editor()->setPlainText("");
            editor()->document()->setModified(false);
            recent.front()->trigger();
            EXPECT_TRUE(editor()->toPlainText().endsWith("-- more"));
            for (QAction* action : recent)
                tested.insert(name + action->text());
            continue;
        }
        SCOPED_TRACE(path);
        if (QAction* action = command(path))
            check(action);
        tested.insert(name);
    }
    // The check the other way round: a command added to the menus without a row in the table fails
    // here.
    for (const auto& [path, action] : commands) {
        if (!path.startsWith("File > Open Recent > ")) {
            EXPECT_TRUE(tested.count(path)) << "no check for " << path.toStdString();
        }
    }
    // An answer left over would mean that Save As or Open never asked for its file.
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

// The spies sit on the buttons, so the test shows that each key in the editor ends in the click of
// the right button.
TEST_F(SqlbenchMenus, ShortcutsOfTheMenusWorkFromTheEditor)
{
    Start("");
    editor()->setPlainText("select 1 from rdb$database");
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    editor()->setFocus();
    QSignalSpy runScript(form->Run_Script_UIButton, &QAbstractButton::clicked);
    QSignalSpy runQuery(form->Run_Query_UIButton, &QAbstractButton::clicked);
    QSignalSpy plan(form->PlanView->Plan_UIButton, &QAbstractButton::clicked);
    QTest::keyClick(editor(), Qt::Key_F9);
    // Waits after each key, because the run buttons are disabled during a run and a key pressed
    // then would not be counted.
    WaitUntilIdle();
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    WaitUntilIdle();
    // Qt tells the Enter of the number pad from the main Return key. Both must run the query,
    // hence the count of 2 below.
    QTest::keyClick(editor(), Qt::Key_Enter, Qt::ControlModifier);
    WaitUntilIdle();
    QTest::keyClick(editor(), Qt::Key_P, Qt::ControlModifier);
    WaitUntilIdle();
    EXPECT_EQ(runScript.count(), 1);
    EXPECT_EQ(runQuery.count(), 2);
    EXPECT_EQ(plan.count(), 1);
}

} // namespace
