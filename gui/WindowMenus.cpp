/*
 * Creates menu actions that run functions and reads the finished menus back as a text list of
 * commands. The two halves meet in the action's text and shortcuts: a key that is only listed
 * stands after a tab in the text, and the listing falls back to that when the action has no
 * shortcut. Commands for buttons get a small follower object that carries the button's enabled
 * state over to the action. The help menu is built from the same commands, so it appears in its
 * own list.
 */
#include "WindowMenus.h"

#include "ErrorBox.h"
#include "ktDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace gui {

namespace {

// Keeps an action's enabled state the same as its button's.
class TButtonFollower : public QObject {
public:
    // The action is the parent, so the follower is deleted with it. The state is copied once here
    // because the filter sees only later changes.
    TButtonFollower(QAbstractButton& button, QAction& action) : QObject(&action), FButton(button), FAction(action)
    {
        FAction.setEnabled(FButton.isEnabled());
        FButton.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends this event when a parent widget is enabled or disabled, so the action
        // follows that too.
        if (watched == &FButton && event->type() == QEvent::EnabledChange)
            FAction.setEnabled(FButton.isEnabled());
        // Returning false lets the button handle the event itself.
        return false;
    }

private:
    QAbstractButton& FButton;
    QAction& FAction;
};

QString Caption(const QAction& action)
{
    // "&Open\tCtrl+O" gives "Open": the part before the tab, without the mnemonic mark.
    QString text = action.text().section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}

QString Keys(const QAction& action)
{
    QStringList keys;
    for (const QKeySequence& key : action.shortcuts())
        keys << key.toString(QKeySequence::NativeText);
    // An action from AddListedKey has no shortcut set; its key is the text after the tab.
    if (keys.isEmpty())
        return action.text().section(QLatin1Char('\t'), 1);
    return keys.join(QStringLiteral(", "));
}

// Walks submenus depth first and extends the path on the way, giving lines such as "File > Recent
// > Clear", with a tab and the keys added when there are any. A submenu's own action gets no line.
void AddLines(const QMenu& menu, const QString& path, QStringList& lines)
{
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu()) {
            AddLines(*action->menu(), path + QStringLiteral(" > ") + Caption(*action), lines);
            continue;
        }
        const QString keys = Keys(*action);
        lines << path + QStringLiteral(" > ") + Caption(*action) + (keys.isEmpty() ? QString() : QStringLiteral("\t") + keys);
    }
}

} // namespace

QAction* AddCommand(QMenu& menu, const QString& caption, const QList<QKeySequence>& shortcuts, std::function<void()> run)
{
    QAction* action = menu.addAction(caption);
    action->setShortcuts(shortcuts);
    QObject::connect(action, &QAction::triggered, action, Guarded([run = std::move(run)] { run(); }));
    return action;
}

QAction* AddWidgetCommand(QMenu& menu, QWidget& widget, const QString& caption, const QList<QKeySequence>& shortcuts,
                          std::function<void()> run)
{
    QAction* action = menu.addAction(caption);
    action->setShortcuts(shortcuts);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // This context is judged by the widgets the action belongs to, so the action must be added to
    // the widget as well as to the menu.
    widget.addAction(action);
    QObject::connect(action, &QAction::triggered, action, Guarded([run = std::move(run)] { run(); }));
    return action;
}

QAction* AddButtonCommand(QMenu& menu, QAbstractButton& button, const QString& caption,
                          const QList<QKeySequence>& shortcuts)
{
    // The button is held by reference and must still exist when the command is chosen. Going
    // through click() runs whatever is connected to the button, as a user's click would.
    QAction* action = AddCommand(menu, caption, shortcuts, [&button] { button.click(); });
    new TButtonFollower(button, *action);
    return action;
}

QAction* AddListedKey(QMenu& menu, const QString& caption, const QKeySequence& key, std::function<void()> run)
{
    // The shortcut list stays empty so that Qt does not take the key from the part of the window
    // that handles it.
    return AddCommand(menu, caption + QStringLiteral("\t") + key.toString(QKeySequence::NativeText), {}, std::move(run));
}

QString CommandList(const QMenuBar& bar)
{
    QStringList lines;
    for (const QAction* action : bar.actions())
        if (action->menu())
            AddLines(*action->menu(), Caption(*action), lines);
    return lines.join(QLatin1Char('\n'));
}

QMenu* AddHelpMenu(QMenuBar& bar, const QString& program, const QString& about)
{
    QMenu* help = bar.addMenu(QStringLiteral("&Help"));
    // The list is made when the command is chosen, so menus added to the bar after this call are
    // in it.
    AddCommand(*help, QStringLiteral("&Keyboard Shortcuts"), {QKeySequence::HelpContents}, [&bar] {
        ktDialogs().MessageBox(CommandList(bar).toStdString(), "Keyboard Shortcuts", TktMsgButtons::OK,
                               TktMsgIcon::Information);
    });
    AddCommand(*help, QStringLiteral("&About ") + program, {}, [about, program] {
        ktDialogs().MessageBox(about.toStdString(), ("About " + program).toStdString(), TktMsgButtons::OK,
                               TktMsgIcon::Information);
    });
    return help;
}

} // namespace gui
