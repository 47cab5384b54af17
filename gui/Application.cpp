/*
 * Extends Qt's application object with owned forms, error reporting for event handlers and an
 * early exit from start-up.
 */
#include "Application.h"

#include "ErrorBox.h"

namespace gui {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), previousDialogs_(ktSetDialogs(&dialogs_))
{
}

TApplication::~TApplication()
{
    // Popping one by one fixes the reverse order, which a vector's own destruction does not
    // promise. The Qt dialogs stay installed until the owned objects are gone.
    while (!owned_.empty())
        owned_.pop_back();
    ktSetDialogs(previousDialogs_);
}

QString TApplication::Title() const
{
    return applicationName();
}

void TApplication::SetTitle(const QString& title)
{
    setApplicationName(title);
}

int TApplication::Run()
{
    if (ktTerminateRequested())
        return 0;
    if (const auto status = TTerminationSignals::RequestedExit())
        return *status;
    return exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

} // namespace gui
