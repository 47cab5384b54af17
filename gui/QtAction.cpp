/*
 * Mirrors a library action in a QAction while neither owns the other. Either may be destroyed
 * first: the notification clears the pointer, and the destructor withdraws the notification.
 */
#include "QtAction.h"

#include <QAbstractEventDispatcher>

namespace gui {

TQtAction::TQtAction(TktAction& action, const QKeySequence& shortcut, QObject* parent)
    : QAction(parent), action_(&action)
{
    setShortcut(shortcut);
    action_->FreeNotification(this, [this] {
        action_ = nullptr;
        Refresh();
    });
    connect(this, &QAction::triggered, this, [this] {
        if (action_)
            action_->Execute();
    });
    // aboutToBlock comes each time the event loop is about to sleep, so Refresh runs very often
    // and must stay cheap.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TQtAction::Refresh);
    Refresh();
}

TQtAction::~TQtAction()
{
    if (action_)
        action_->RemoveFreeNotification(this);
}

void TQtAction::Refresh()
{
    if (!action_) {
        setEnabled(false);
        return;
    }
    setText(QString::fromStdString(action_->Caption));
    setEnabled(action_->Enabled());
}

} // namespace gui
