#pragma once
// A window's menus, built so that every command is listed with its shortcut:
// commands that run a function, commands that click a button of the window
// (enabled while the button is), and keys another part of the window
// handles itself, listed with their key. Help lists every command of the
// menu bar with its shortcut.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace gui {

// A command that runs `run`; its shortcuts work in the whole window.
QAction* AddCommand(QMenu& menu, const QString& caption, const QList<QKeySequence>& shortcuts,
                    std::function<void()> run);
// A command whose shortcuts work only while `widget` (or a child of it) has the focus.
QAction* AddWidgetCommand(QMenu& menu, QWidget& widget, const QString& caption, const QList<QKeySequence>& shortcuts,
                          std::function<void()> run);
// A command that clicks `button`, enabled while the button is.
QAction* AddButtonCommand(QMenu& menu, QAbstractButton& button, const QString& caption,
                          const QList<QKeySequence>& shortcuts = {});
// A key the window handles elsewhere, listed with its key; choosing it runs `run`.
QAction* AddListedKey(QMenu& menu, const QString& caption, const QKeySequence& key, std::function<void()> run);

// Every command of the menu bar, one line each: menu, caption, shortcuts.
QString CommandList(const QMenuBar& bar);
// The Help menu: "Keyboard Shortcuts" (the command list) and "About <program>".
QMenu* AddHelpMenu(QMenuBar& bar, const QString& program, const QString& about);

} // namespace gui
