// Dbscope's menus: every command is there with its shortcut, and each one
// reaches what it stands for.
#include "window_fixture.h"

#include "../gui/modal.h"
#include "AddDatabaseDialog.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

#include <map>
#include <set>

namespace {

using windowtest::DbscopeWindow;

// Fixture for the menu tests. Commands() finds each action by its path, Activate() gives the
// window the focus that focus and key checks need, and Clicks() ties a menu command to the button
// it stands for.
class DbscopeMenus : public DbscopeWindow {
protected:
    // Every command of the menu bar by its path ("View > Refresh").
    std::map<std::string, QAction*> Commands() const
    {
        std::map<std::string, QAction*> commands;
        // Reads one level below the menu bar, so each top entry must have a menu of its own. The
        // mnemonic mark and everything from the tab on are dropped: "&Refresh\tF5" under "&View"
        // becomes "View > Refresh". Two commands with the same path would leave only the later one
        // in the map.
        for (QAction* top : form->MenuBar1->actions())
            for (QAction* action : top->menu()->actions())
                if (!action->isSeparator())
                    commands[top->text().remove('&').toStdString() + " > " +
                             action->text().section('\t', 0, 0).remove('&').toStdString()] = action;
        return commands;
    }
    // The ASSERT leaves only this method when the window does not become active; the calling test
    // goes on and fails at its own checks.
    void Activate()
    {
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // True when the command made the button emit clicked exactly once; a second click counts as a
    // failure too. The enabled states are compared first, because the button is then enabled by
    // force: a disabled button ignores clicks and would hide whether the command reaches it. It
    // stays enabled afterwards.
    bool Clicks(QAction* action, QAbstractButton* button)
    {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        EXPECT_EQ(action->isEnabled(), button->isEnabled());
        button->setEnabled(true);
        action->trigger();
        return clicked.count() == 1;
    }
};

TEST_F(DbscopeMenus, EachCommandReachesItsAction)
{
    Start();
    SelectTable("stock", "COLOURS");
    const std::map<std::string, QAction*> commands = Commands();
    using Check = std::function<void(QAction*)>;
    // The rows run from top to bottom in one window, each on the state the earlier ones left. Quit
    // has to stay last, since it hides the window.
    const std::vector<std::pair<std::string, Check>> table = {
        {"File > Add Database…", [&](QAction* a) {
             bool shown = false;
             // Set before the trigger, because a modal dialog keeps trigger() from returning until
             // it is closed. The flag proves that the handler ran.
             guitest::OnNextModal<gui::TAddDatabaseDialog>([&](gui::TAddDatabaseDialog& dialog) {
                 shown = true;
                 dialog.reject();
             });
             a->trigger();
             EXPECT_TRUE(shown);
         }},
        {"File > Export…", [&](QAction* a) {
             // The answer has to be queued before the click that asks for it; std::nullopt gives
             // no file name.
             dialogs.QueueSaveFile(std::nullopt);
             EXPECT_TRUE(Clicks(a, form->Export_UIButton));
         }},
        {"File > Save Column Widths", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->Save_Column_Widths_UIButton)); }},
        {"Edit > Copy Node Value (in the tree)", [&](QAction* a) {
             // Emptied first, so that text from an earlier copy cannot pass the check.
             SetClipboard("");
             a->trigger();
             EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "COLOURS");
         }},
        {"Edit > Copy Cells (in the grid)", [&](QAction* a) {
             SetClipboard("");
             form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, 1));
             a->trigger();
             EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "1\tred\r\n"); // the row of the current cell
         }},
        {"Edit > Filter", [&](QAction* a) {
             Activate(); // after the Add Database dialog
             a->trigger();
             EXPECT_EQ(QApplication::focusWidget(), form->Filter_Edit);
         }},
        {"View > Refresh", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->Refresh_UIButton)); }},
        {"View > Count Rows", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->CountRows_Button)); }},
        {"View > Allow Edits", [&](QAction* a) {
             // Compared with the state before, so the check holds whichever way the box stood.
             const bool before = form->Allow_Edits_CheckBox->isChecked();
             EXPECT_TRUE(Clicks(a, form->Allow_Edits_CheckBox));
             EXPECT_NE(form->Allow_Edits_CheckBox->isChecked(), before);
         }},
        {"View > Use Column Widths", [&](QAction* a) { EXPECT_TRUE(Clicks(a, form->Use_Widths_UICheckBox)); }},
        {"Help > Keyboard Shortcuts", [&](QAction* a) {
             a->trigger();
             // back() needs at least one call; the ASSERT leaves only this lambda, and the
             // remaining rows still run.
             ASSERT_FALSE(dialogs.Calls.empty());
             const std::string& text = dialogs.Calls.back().Text;
             for (const char* line : {"View > Refresh\tF5", "View > Count Rows\tF6", "Edit > Filter\tCtrl+F",
                                      "File > Quit\tCtrl+Q", "Edit > Copy Node Value (in the tree)\tCtrl+C"})
                 EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
         }},
        {"Help > About Dbscope", [&](QAction* a) {
             a->trigger();
             EXPECT_EQ(dialogs.Calls.back().Caption, "About Dbscope");
         }},
        {"File > Quit", [&](QAction* a) {
             a->trigger();
             // Quit closes the window but the fixture still owns the form, so it can be asked
             // here.
             EXPECT_FALSE(form->isVisible());
         }},
    };
    // Together the two loops compare both ways: a row without a command fails in the first, a
    // command without a row in the second.
    std::set<std::string> tested;
    for (const auto& [path, check] : table) {
        SCOPED_TRACE(path);
        const auto found = commands.find(path);
        // Ends the whole test, as the end iterator has no action to hand to the check.
        ASSERT_NE(found, commands.end()) << path;
        check(found->second);
        tested.insert(path);
    }
    for (const auto& [path, action] : commands) {
        EXPECT_TRUE(tested.count(path)) << "no check for " << path;
    }
}

TEST_F(DbscopeMenus, F5AndF6StillWorkFromTheGrid)
{
    Start();
    SelectTable("stock", "COLOURS");
    Activate();
    // The spies sit on the buttons while the keys go to the grid. A count of 1 also rules out a
    // key that is handled twice.
    QSignalSpy refresh(form->Refresh_UIButton, &QAbstractButton::clicked);
    QSignalSpy count(form->CountRows_Button, &QAbstractButton::clicked);
    QTest::keyClick(form->DBGrid1, Qt::Key_F5);
    QTest::keyClick(form->DBGrid1, Qt::Key_F6);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(count.count(), 1);
}

} // namespace
