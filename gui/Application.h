#pragma once
// The application object of the windowed programs: its title, the objects it
// owns (the session first, then the main window), the message loop, and the
// default error handling: an error escaping an event handler goes to the
// error box and the program goes on. While it exists, the library's dialogs
// are shown with Qt.

#include "QtDialogs.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace gui {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    // Destroys the owned objects in reverse order of creation: window before session.
    ~TApplication() override;

    QString Title() const;
    void SetTitle(const QString& title);

    // Creates an object owned by the application and returns it.
    template <class T, class... Args>
    T& CreateForm(Args&&... args)
    {
        auto object = std::make_shared<T>(std::forward<Args>(args)...);
        T& created = *object;
        owned_.push_back(std::move(object));
        return created;
    }

    // Runs the message loop until the last window closes; returns its exit
    // status. Returns 0 at once when the program was asked to end during
    // start-up (ktRequestTerminate, after a help text), or the status a
    // termination signal asked for when one arrived before the loop ran.
    int Run();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    TQtDialogs dialogs_;
    TktDialogs* previousDialogs_;
    std::vector<std::shared_ptr<void>> owned_;
};

} // namespace gui
