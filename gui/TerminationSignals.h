#pragma once
// SIGTERM and SIGINT end a windowed program as if its windows were closed:
// each window's close handling runs (a pending edit is posted), then the
// message loop ends and the objects the application owns are freed. When a
// window refuses to close, its error goes to standard error and the program
// ends all the same, with status 1.
//
// Create it before the database engine loads: the engine then leaves these
// signals to the program.

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace gui {

class TTerminationSignals : public QObject {
public:
    TTerminationSignals();
    // Restores the handlers that were there before.
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    void CloseWindows();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
};

} // namespace gui
