/*
 * Passes each check on to the installed checker, and does nothing while none is installed.
 */
#include "FaultInjection.h"

#include <atomic>

namespace fbfault {

namespace {

// Initialised at compile time, so a checker installed during another file's static initialisation
// is not overwritten afterwards.
constinit std::atomic<TChecker> Checker{nullptr};

} // namespace

void InstallChecker(TChecker checker)
{
    Checker = checker;
}

void Check(const char* operation, TWhen when)
{
    if (const TChecker checker = Checker.load())
        checker(operation, when);
}

} // namespace fbfault
