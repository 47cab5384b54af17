#include "MessageBox.h"

#include <QApplication>

namespace gui {

QMessageBox::StandardButton RunMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                          QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption.isEmpty() ? QCoreApplication::applicationName() : caption,
                    QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), buttons,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace gui
