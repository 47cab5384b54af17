#pragma once
// A library action as a Qt action for menus, buttons and shortcuts: its
// caption and enabled state are read again whenever the program is about to
// wait for input, and triggering it executes the library action.

#include "ktCommon.h"

#include <QAction>
#include <QKeySequence>

namespace gui {

class TQtAction : public QAction {
public:
    TQtAction(TktAction& action, const QKeySequence& shortcut, QObject* parent);
    ~TQtAction() override;

    // nullptr once the library action has been destroyed.
    TktAction* Action() const { return action_; }
    // Takes over the library action's caption and enabled state.
    void Refresh();

private:
    TktAction* action_;
};

} // namespace gui
