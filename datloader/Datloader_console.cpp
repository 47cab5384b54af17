#include "Datloader_console.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "Datloader_core.h"
#include "ktDialogs.h"
#include "ktTextControl.h"

namespace datloader {

namespace {

void WriteError(const std::string& message)
{
    std::fprintf(stderr, "datloader: %s\n", message.c_str());
    std::fflush(stderr);
}

} // namespace

void WriteWarnings(const TPumpSummary& summary)
{
    for (const std::string& warning : summary.Warnings())
        WriteError("warning: " + warning);
}

TExitStatus RunWithoutDisplay(TChildDataModule& session)
{
    TktMemoryTextControl memo;
    TLoaderCore core(memo, session);
    core.Loaded();
    if (ktTerminateRequested())
        return ExitHelpShown;
    if (core.ShowRequested()) {
        WriteError("/show needs a display to show the window on, and there is none. "
                   "Leave /show out to load the file without a window.");
        return ExitNoDisplay;
    }
    try {
        core.CommitEvery = core.CommitEveryRequested();
    } catch (const std::exception& error) {
        WriteError(error.what());
        return ExitLoadFailed;
    }
    try {
        core.OpenCommandLineFile();
    } catch (const std::exception& error) {
        WriteError(error.what());
        return ExitFileNotRead;
    }
    std::optional<std::string> failure;
    try {
        core.PumpTables();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    WriteWarnings(core.Summary());
    std::fputs(core.Summary().Report().c_str(), stdout);
    std::fflush(stdout);
    if (!failure)
        return ExitLoaded;
    WriteError(*failure);
    return ExitLoadFailed;
}

} // namespace datloader
