#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace gui {

namespace {

void ShowMessageBox(const QString& caption, const QString& message)
{
    QMessageBox::critical(QApplication::activeWindow(), caption, message);
}

ErrorSink& CurrentSink()
{
    static ErrorSink sink = ShowMessageBox;
    return sink;
}

} // namespace

void ShowErrorBox(const QString& message)
{
    CurrentSink()(QCoreApplication::applicationName(), message);
}

ErrorSink SetErrorSink(ErrorSink sink)
{
    ErrorSink previous = std::move(CurrentSink());
    CurrentSink() = sink ? std::move(sink) : ErrorSink(ShowMessageBox);
    return previous;
}

void WriteErrorToStandardError(const QString& caption, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), message.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace gui
