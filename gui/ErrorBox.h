#pragma once
// The application's error box: where an error that no handler caught ends up.
// By default a modal message box; a program without a display, or a test,
// installs its own sink.

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace gui {

// Receives the caption (the application's title) and the error's message.
using ErrorSink = std::function<void(const QString& caption, const QString& message)>;

// Shows the message through the current sink, captioned with the application's title.
void ShowErrorBox(const QString& message);

// Installs a sink and returns the one it replaces; an empty sink restores the message box.
ErrorSink SetErrorSink(ErrorSink sink);

// Shows the error being handled in the error box; call it inside a catch block.
void ShowCurrentException();

// Wraps an event handler for a signal connection: an error escaping the
// handler goes to the error box and the program goes on, as for errors
// escaping event handlers (TApplication::notify). The handler takes the
// signal's arguments or none.
template <class Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (...) {
            ShowCurrentException();
        }
    };
}

// Writes "caption: message" to standard error: the sink for runs without a display.
void WriteErrorToStandardError(const QString& caption, const QString& message);

} // namespace gui
