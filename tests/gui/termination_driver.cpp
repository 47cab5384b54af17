// Starts a windowed program's application object with its termination
// signals, says "ready" on standard output, then waits in the window's thread
// on the FIFO named by its argument, which nobody writes.
//
//   termination_driver FIFO
#include "Application.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    gui::TApplication application(argc, argv);
    const gui::TTerminationSignals endOnSignal;
    if (argc < 2)
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return 0;
}
