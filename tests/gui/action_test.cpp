// Library actions as Qt actions: caption, shortcut, enabled state, execution.
#include "QtAction.h"

#include "ktFile_IO.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GuiQtAction, ExitActionKeepsCaptionAndShortcutAndRunsFromItsShortcut)
{
    QMainWindow window;
    int closed = 0;
    TAction_ktFileExit exit([&] { ++closed; });
    auto* action = new gui::TQtAction(exit, QKeySequence(Qt::ALT | Qt::Key_X), &window);
    window.menuBar()->addMenu("&File")->addAction(action);
    window.addAction(action);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(action->text(), "E&xit");
    EXPECT_EQ(action->shortcut(), QKeySequence("Alt+X"));
    EXPECT_TRUE(action->isEnabled());
    // The key goes to the window and not to the action, so a count of 1 shows that the shortcut is
    // wired; trigger() below then runs the same handler directly.
    QTest::keyClick(&window, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(closed, 1);
    action->trigger();
    EXPECT_EQ(closed, 2);
}

TEST(GuiQtAction, OpenActionIsEnabledOnlyWhileLinkedAndOffWhenTheLibraryActionGoes)
{
    // Declared first and so destroyed last, because the library action is handed a pointer to it.
    TktFile_IO file;
    auto open = std::make_unique<TAction_ktFileOpen>();
    gui::TQtAction action(*open, QKeySequence(Qt::CTRL | Qt::Key_O), nullptr);
    EXPECT_EQ(action.text(), "&Open...");
    EXPECT_FALSE(action.isEnabled());

    open->SetktFile_IO(&file);
    // The state is read again when the program waits for input.
    QEventLoop waiting;
    // The timer ends exec(), which would otherwise not return; the 20 ms in between give the event
    // loop the idle moment in which the state is refreshed.
    QTimer::singleShot(20, &waiting, &QEventLoop::quit);
    waiting.exec();
    EXPECT_TRUE(action.isEnabled());

    // Destroys the library action while the Qt action lives on, which must then forget its pointer
    // and turn itself off.
    open.reset();
    EXPECT_EQ(action.Action(), nullptr);
    EXPECT_FALSE(action.isEnabled());
    action.trigger(); // nothing left to run
}

} // namespace
