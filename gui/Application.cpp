#include "Application.h"

#include "ErrorBox.h"

#include <exception>

namespace gui {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication()
{
    while (!owned_.empty())
        owned_.pop_back();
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
    return exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace gui
