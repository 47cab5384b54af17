#pragma once
// SIGTERM and SIGINT end a windowed program as if its windows were closed:
// each window's close handling runs (a pending edit is posted), then the
// message loop ends and the objects the application owns are freed. When a
// window refuses to close, its error goes to standard error and the program
// ends all the same, with status 1. A signal that arrives before the message
// loop runs (during a start-up error box, say) ends the program as soon as
// the loop would start. When the program cannot handle the signal within a
// few seconds because it waits on something else, it ends at once, saying so.
//
// Create it before the database engine loads: the engine then leaves these
// signals to the program.

#include <QObject>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>

class QSocketNotifier;

namespace gui {

class TTerminationSignals : public QObject {
public:
    TTerminationSignals();
    // Restores the handlers that were there before.
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

    // The exit status a handled signal asked for; empty while none arrived.
    static std::optional<int> RequestedExit();
    // Whether the windows are being closed because a signal arrived.
    static bool ClosingOnSignal();

private:
    void CloseWindows();
    void Watch();

    int pipe_[2] = {-1, -1};
    int watchPipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
    std::mutex mutex_;
    std::condition_variable handled_;
    bool handling_ = false;
    std::thread watchdog_;
};

} // namespace gui
