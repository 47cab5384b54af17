#include "MessageBox.h"

#include "ErrorBox.h"
#include "TerminationSignals.h"

#include <QApplication>

namespace gui {

QMessageBox::StandardButton RunMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                          QMessageBox::StandardButtons buttons)
{
    // A program that is ending on a signal waits on no box: the text goes to standard error.
    if (TTerminationSignals::RequestedExit()) {
        WriteErrorToStandardError(caption.isEmpty() ? QCoreApplication::applicationName() : caption, text);
        return QMessageBox::NoButton;
    }
    QMessageBox box(icon, caption.isEmpty() ? QCoreApplication::applicationName() : caption,
                    QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), buttons,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace gui
