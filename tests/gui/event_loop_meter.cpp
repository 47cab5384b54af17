/*
 * Samples the event loop and the process's memory on a timer, restarting one clock at each tick
 * and keeping the largest gap and memory size seen.
 */
#include "event_loop_meter.h"

#include <algorithm>
#include <fstream>
#include <string>

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // A line "VmRSS: 5120 kB" gives 5120: stol skips the blanks and stops at the unit. Without
    // such a line the result is -1.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

TEventLoopMeter::TEventLoopMeter()
{
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        FMaxGap = std::max(FMaxGap, FClock.restart());
        FPeakRss = std::max(FPeakRss, ResidentKilobytes());
    });
    FPeakRss = ResidentKilobytes();
    FClock.start();
    FTimer.start();
}
