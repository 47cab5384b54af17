#include "TerminationSignals.h"

#include "ErrorBox.h"
#include "FbClient.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace gui {

namespace {

// How long the message loop has to take up a signal before the program ends without it.
constexpr std::chrono::seconds kGrace{5};

// The write ends of the pipes the handler signals through; the handler may only write.
volatile std::sig_atomic_t signalPipe = -1;
volatile std::sig_atomic_t watchPipe = -1;

std::optional<int> requestedExit;
bool closingOnSignal = false;

void OnSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    if (signalPipe >= 0)
        [[maybe_unused]] const auto written = ::write(signalPipe, &byte, 1);
    if (watchPipe >= 0)
        [[maybe_unused]] const auto written = ::write(watchPipe, &byte, 1);
    errno = saved;
}

// Ends the process as the signal's default action does.
[[noreturn]] void EndOnSignal(int number)
{
    std::fprintf(stderr, "%s: signal %d arrived while the program was busy; it ends without closing its windows\n",
                 program_invocation_short_name, number);
    std::fflush(stderr);
    std::signal(number, SIG_DFL);
    ::kill(::getpid(), number);
    std::_Exit(128 + number);
}

// A stop byte, apart from every signal number.
constexpr char kStopWatching = 0;

} // namespace

TTerminationSignals::TTerminationSignals()
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    if (::pipe2(watchPipe_, O_CLOEXEC) != 0) {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    requestedExit.reset();
    closingOnSignal = false;
    watchdog_ = std::thread([this] { Watch(); });
    signalPipe = pipe_[1];
    watchPipe = watchPipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
        }
        CloseWindows();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGINT, &action, &previousInt_);
    fbclient::LeaveTerminationSignalsToProgram();
}

TTerminationSignals::~TTerminationSignals()
{
    if (pipe_[0] < 0)
        return;
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
    signalPipe = -1;
    watchPipe = -1;
    closingOnSignal = false;
    [[maybe_unused]] const auto written = ::write(watchPipe_[1], &kStopWatching, 1);
    watchdog_.join();
    delete notifier_;
    for (int fd : {pipe_[0], pipe_[1], watchPipe_[0], watchPipe_[1]})
        ::close(fd);
}

std::optional<int> TTerminationSignals::RequestedExit()
{
    return requestedExit;
}

bool TTerminationSignals::ClosingOnSignal()
{
    return closingOnSignal;
}

// Waits for a signal, then gives the message loop the grace period to take it up.
void TTerminationSignals::Watch()
{
    char byte = kStopWatching;
    while (::read(watchPipe_[0], &byte, 1) < 0 && errno == EINTR) {
    }
    if (byte == kStopWatching)
        return;
    std::unique_lock lock(mutex_);
    if (!handled_.wait_for(lock, kGrace, [this] { return handling_; }))
        EndOnSignal(byte);
}

void TTerminationSignals::CloseWindows()
{
    {
        std::lock_guard lock(mutex_);
        handling_ = true;
    }
    handled_.notify_all();
    closingOnSignal = true;
    // Nobody may be there to answer an error box.
    const ErrorSink previous = SetErrorSink(WriteErrorToStandardError);
    bool refused = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->close())
            refused = true;
    SetErrorSink(previous);
    requestedExit = refused ? 1 : 0;
    QCoreApplication::exit(*requestedExit);
}

} // namespace gui
