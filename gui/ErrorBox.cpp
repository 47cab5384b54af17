/*
 * Passes error messages to one replaceable sink shared by the whole program. The sink is looked up
 * at each error, so a change made by SetErrorSink counts from the next one.
 */
#include "ErrorBox.h"

#include "MessageBox.h"

#include <QCoreApplication>

#include <cstdio>

namespace gui {

namespace {

void ShowMessageBox(const QString& caption, const QString& message)
{
    RunMessageBox(QMessageBox::Critical, caption, message, QMessageBox::Ok);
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

void ShowCurrentException()
{
    try {
        // Rethrows the error being handled to sort it by type; with none in flight, a bare throw
        // ends the program.
        throw;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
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
