#pragma once
// A modal message box with plain text: messages from the database or from
// files are never taken for markup.

#include <QMessageBox>
#include <QString>

namespace gui {

// Shows the box over the active window and returns the button pressed
// (QMessageBox::NoButton when it was closed otherwise). An empty caption
// means the application's title; CR LF line ends are shown as line breaks.
// Once a termination signal was taken up, the text goes to standard error
// instead and the answer is NoButton.
QMessageBox::StandardButton RunMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                          QMessageBox::StandardButtons buttons);

} // namespace gui
