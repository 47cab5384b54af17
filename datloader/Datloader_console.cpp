/*
 * Runs one load or check from the command line and turns its outcome into an exit status.
 * RunWithoutDisplay settles the options first, then finds or opens the file, and only then
 * attaches the progress handlers and starts the work. A mistake before that point returns at once
 * with its own status. A failure during the work is kept until the warnings and the summary are
 * written, so the error message comes last.
 */
#include "Datloader_console.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <exception>
#include <optional>
#include <string>

#include "Datloader_core.h"
#include "LoginFile.h"
#include "Pump_summary.h"
#include "Record_failures.h"
#include "ktDialogs.h"
#include "ktTextControl.h"

namespace datloader {

namespace {

void WriteError(const std::string& message)
{
    std::fprintf(stderr, "datloader: %s\n", message.c_str());
    std::fflush(stderr);
}

// A line on standard error, rewritten about once a second, with the rows
// per second and (for a CSV file) the share of the file done; nothing when
// standard error is not a terminal.
class TTerminalProgress {
public:
    TTerminalProgress() : Terminal_(isatty(fileno(stderr)) != 0), Start_(std::chrono::steady_clock::now()) {}
    void Count(const TPumpEvent& event)
    {
        // Other events, such as warnings, must not raise the record count.
        if (event.Kind != TPumpEvent::RowLoaded && event.Kind != TPumpEvent::RecordChecked)
            return;
        ++Rows_;
        Show(Read_, Size_);
    }
    void Show(std::uint64_t read, std::uint64_t size)
    {
        // Stored before the once-a-second test, because Count passes these values back in when
        // only a row has arrived.
        Read_ = read;
        Size_ = size;
        const auto now = std::chrono::steady_clock::now();
        if (!Terminal_ || now - Shown_ < std::chrono::seconds(1))
            return;
        Shown_ = now;
        const double seconds = std::chrono::duration<double>(now - Start_).count();
        // The carriage return overwrites the previous text. 2000 records after 4 seconds show as
        // 500 records/s.
        std::fprintf(stderr, "\rdatloader: %ld records, %.0f records/s", Rows_,
                     seconds > 0 ? static_cast<double>(Rows_) / seconds : 0.0);
        // The size stays 0 until progress in bytes is reported, and the test also avoids a
        // division by zero.
        if (size > 0)
            std::fprintf(stderr, ", %.0f%% of the file ", 100.0 * static_cast<double>(read) / static_cast<double>(size));
        std::fflush(stderr);
        ShownAny_ = true;
    }
    void End()
    {
        // Moves off the rewritten line, so that what follows starts on a line of its own.
        if (ShownAny_)
            std::fputs("\n", stderr);
    }

private:
    bool Terminal_;
    std::chrono::steady_clock::time_point Start_;
    std::chrono::steady_clock::time_point Shown_{};
    long Rows_ = 0;
    std::uint64_t Read_ = 0;
    std::uint64_t Size_ = 0;
    bool ShownAny_ = false;
};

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
    // Must follow Loaded, which handles the command line and may ask for the program to end.
    if (ktTerminateRequested())
        return ExitHelpShown;
    if (core.ShowRequested()) {
        WriteError("/show needs a display to show the window on, and there is none. "
                   "Leave /show out to load the file without a window.");
        return ExitNoDisplay;
    }
    try {
        core.UseLoginRequested();
    } catch (const ELoginFileError& error) {
        WriteError(error.what());
        return ExitHelpShown; // a command-line mistake: nothing was loaded
    }
    try {
        core.CommitEvery = core.CommitEveryRequested();
    } catch (const std::exception& error) {
        WriteError(error.what());
        return ExitLoadFailed;
    }
    const bool csv = core.CsvRequested();
    try {
        // A CSV file is read as a stream while it loads, never whole.
        if (csv)
            core.FindCommandLineFile();
        else
            core.OpenCommandLineFile();
    } catch (const std::exception& error) {
        WriteError(error.what());
        return ExitFileNotRead;
    }
    TTerminalProgress progress;
    // The handlers refer to the local progress object, so they may be called only while this
    // function runs.
    core.OnProgress = [&progress](std::uint64_t read, std::uint64_t size) { progress.Show(read, size); };
    core.OnPumpEvent = [&progress](const TPumpEvent& event) { progress.Count(event); };
    core.OnLockWait = [](const std::string& notice) { WriteError(notice); };
    std::optional<std::string> failure;
    // A check that finds only records that a load with rejects would reject.
    bool wouldReject = false;
    try {
        if (csv)
            core.LoadCsv();
        else
            core.PumpTables();
    } catch (const ECheckFailed& error) {
        failure = error.what();
        // Both conditions are needed: with a rejects file named and only records at fault, the
        // status is 5, otherwise 1.
        wouldReject = error.RecordsOnly && !core.RejectsRequested().empty();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // Comes before the warnings, which share standard error with the progress line.
    progress.End();
    WriteWarnings(core.Summary());
    // Written after a failed run too, so the caller still sees what was done before the failure.
    std::fputs(core.Summary().Report().c_str(), stdout);
    std::fflush(stdout);
    if (failure) {
        WriteError(*failure);
        return wouldReject ? ExitSomeRejected : ExitLoadFailed;
    }
    // A run that reaches its end can still have rejected records, and the status tells the two
    // cases apart.
    return core.Summary().Rejected() > 0 ? ExitSomeRejected : ExitLoaded;
}

} // namespace datloader
