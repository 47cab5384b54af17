#include "FastCgi_Loop.h"

#include "FastCgi_Output.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fastcgi.h>
#include <fcgiapp.h>
#include <fcgio.h>
#include <malloc.h>
#include <istream>
#include <ostream>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace webscope {
namespace {

constexpr int kKeptHeap = 16 * 1024 * 1024;

// Waits for SIGTERM and SIGINT on a thread of its own: the engine, which
// handles both itself once loaded, never sees them, and the loop learns of
// them between requests. Made before any other thread, which inherits the
// blocked signals.
class TTerminationWatch {
public:
    TTerminationWatch() : FEvent(eventfd(0, EFD_CLOEXEC))
    {
        sigemptyset(&FSignals);
        sigaddset(&FSignals, SIGTERM);
        sigaddset(&FSignals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &FSignals, nullptr);
        FWatcher = std::thread([this] {
            int signal = 0;
            sigwait(&FSignals, &signal);
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t written = write(FEvent, &one, sizeof one);
        });
    }
    ~TTerminationWatch()
    {
        pthread_kill(FWatcher.native_handle(), SIGTERM);
        FWatcher.join();
        close(FEvent);
    }
    TTerminationWatch(const TTerminationWatch&) = delete;
    TTerminationWatch& operator=(const TTerminationWatch&) = delete;

    // Waits until the web server has a request for this process (true) or
    // the process is to end (false). A web server that keeps its connection
    // sends the next request on it rather than connecting anew.
    bool WaitForRequest(const FCGX_Request& Request) const
    {
        const int source = Request.ipcFd >= 0 ? Request.ipcFd : FCGI_LISTENSOCK_FILENO;
        pollfd watched[] = {{source, POLLIN, 0}, {FEvent, POLLIN, 0}};
        while (poll(watched, 2, -1) < 0)
            if (errno != EINTR)
                return false;
        return watched[1].revents == 0;
    }
    // Readable once the process is to end.
    int Event() const { return FEvent; }

private:
    sigset_t FSignals;
    int FEvent;
    std::thread FWatcher;
};

// One accepted request's streams and parameters, finished once.
class TFastCgiExchange {
public:
    TFastCgiExchange(FCGX_Request& Request, const TTerminationWatch& Termination)
        : FRequest(Request), FInputBuffer(Request.in),
          FOutputBuffer(Request.ipcFd, Request.requestId, Termination.Event()),
          FInput(&FInputBuffer), FOutput(&FOutputBuffer)
    {
    }
    ~TFastCgiExchange() { Finish(); }
    TFastCgiExchange(const TFastCgiExchange&) = delete;
    TFastCgiExchange& operator=(const TFastCgiExchange&) = delete;

    TCGIChannels Channels()
    {
        return {FInput, FOutput, [this](const std::string& name) { return Parameter(name); }, [this] { Finish(); }};
    }

    // Hands the web server the whole response; the module's clean-up that
    // follows no longer delays the visitor. A response abandoned part-way is
    // not ended in the protocol (that write could wait for ever): the
    // connection is closed.
    void Finish()
    {
        if (FFinished)
            return;
        FOutput.flush();
        if (FOutputBuffer.Abandoned())
            FCGX_Free(&FRequest, 1);
        else
            FCGX_Finish_r(&FRequest);
        FFinished = true;
    }

private:
    std::string Parameter(const std::string& name) const
    {
        const char* value = FFinished ? nullptr : FCGX_GetParam(name.c_str(), FRequest.envp);
        return value ? value : "";
    }

    FCGX_Request& FRequest;
    fcgi_streambuf FInputBuffer;
    TFastCgiOutput FOutputBuffer;
    std::istream FInput;
    std::ostream FOutput;
    bool FFinished = false;
};

} // namespace

bool StartedForFastCgi()
{
    return !FCGX_IsCGI();
}

int RunFastCgiLoop(const TWebModuleFactory& CreateModule)
{
    // Each request allocates and frees about the same memory again: keeping
    // it (up to a bound) spares giving it back and faulting it in anew.
    mallopt(M_MMAP_THRESHOLD, kKeptHeap / 2);
    mallopt(M_TRIM_THRESHOLD, kKeptHeap);
    TTerminationWatch termination;
    FCGX_Request request;
    if (FCGX_Init() != 0 || FCGX_InitRequest(&request, FCGI_LISTENSOCK_FILENO, 0) != 0)
        return 1;
    while (termination.WaitForRequest(request) && FCGX_Accept_r(&request) >= 0) {
        TFastCgiExchange exchange(request, termination);
        RunCGIRequest(CreateModule, exchange.Channels());
    }
    FCGX_Free(&request, 1);
    return 0;
}

} // namespace webscope
