#include "TerminationSignals.h"

#include "ErrorBox.h"
#include "FbClient.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gui {

namespace {

// The write end of the pipe the handler signals through; the handler may only write.
volatile std::sig_atomic_t signalPipe = -1;

void OnSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    if (signalPipe >= 0)
        [[maybe_unused]] const auto written = ::write(signalPipe, &byte, 1);
    errno = saved;
}

} // namespace

TTerminationSignals::TTerminationSignals()
{
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalPipe = pipe_[1];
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
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TTerminationSignals::CloseWindows()
{
    // Nobody may be there to answer an error box.
    const ErrorSink previous = SetErrorSink(WriteErrorToStandardError);
    bool refused = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->close())
            refused = true;
    SetErrorSink(previous);
    QCoreApplication::exit(refused ? 1 : 0);
}

} // namespace gui
