#pragma once
// The application's error box: where an error that no handler caught ends up.
// By default a modal message box; a program without a display, or a test,
// installs its own sink.

#include <QString>

#include <functional>

namespace gui {

// Receives the caption (the application's title) and the error's message.
using ErrorSink = std::function<void(const QString& caption, const QString& message)>;

// Shows the message through the current sink, captioned with the application's title.
void ShowErrorBox(const QString& message);

// Installs a sink and returns the one it replaces; an empty sink restores the message box.
ErrorSink SetErrorSink(ErrorSink sink);

// Writes "caption: message" to standard error: the sink for runs without a display.
void WriteErrorToStandardError(const QString& caption, const QString& message);

} // namespace gui
