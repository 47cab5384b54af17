#pragma once
// The loader's run without a display: no window at all. Messages and the
// help go to standard error, the run's summary to standard output, and the
// exit status tells how the run ended.

class TChildDataModule;

namespace datloader {

class TPumpSummary;

// Exit statuses of the program.
enum TExitStatus {
    ExitLoaded = 0,         // the run succeeded (also when there was nothing to load)
    ExitLoadFailed = 1,     // a statement failed; the rows before it stay loaded
    ExitFileNotRead = 2,    // the data file was not found or could not be read
    ExitHelpShown = 3,      // the command-line help was shown; nothing was loaded
    ExitNoDisplay = 4,      // /show was given, but there is no display to show a window on
    ExitSomeRejected = 5,   // the run ended, and some records went to the rejects file
};

// Parses the command line, reads the data file named by /in and loads it.
TExitStatus RunWithoutDisplay(TChildDataModule& session);

// The run's warnings on standard error, one line each.
void WriteWarnings(const TPumpSummary& summary);

} // namespace datloader
