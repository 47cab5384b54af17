#pragma once
// The loader's components without a window: the command line, the data
// file read into a text control and into the data-file INI component, and
// the pump run over them with its summary. The window and the run without
// a display both build on it.

#include <string>

#include <memory>

#include "Csv_load.h"
#include "Lock_wait_watch.h"
#include "Datloader_pump.h"
#include "Pump_summary.h"
#include "ktFile_IO.h"
#include "ktINI_File.h"

class TChildDataModule;

namespace datloader {

// The help text of the command line, one entry per line.
TStringList CommandLineHelp();

class TLoaderCore {
public:
    // memo shows the data file's text; both must outlive the core.
    TLoaderCore(TktTextControl& memo, TChildDataModule& session);

    // The program's own INI file and its command line.
    TktINI_File ktINI_File1;
    // Reads the data file into the memo.
    TktFile_IO ktFile_IO1;
    // Reads the same data file as an INI file.
    TktINI_File ktINI_File_dat;

    // The after-load step: parses the command line. Help requested (or an
    // unknown option) is shown and asks the program to end.
    void Loaded();
    // Reads the file named by /in, if any: a name that exists relative to
    // the current folder is taken with its full path, any other name is
    // looked for in the program's folder. Raises the file component's errors;
    // a file found nowhere is named as given, resolved against the current folder.
    void OpenCommandLineFile();
    // Finds the file named by /in as OpenCommandLineFile does, without
    // reading it; returns its full path, empty when none is named.
    std::string FindCommandLineFile() { return CommandLineFile(); }
    // /show was given.
    bool ShowRequested();
    // /table was given: /in names a CSV file for that table.
    bool CsvRequested();
    // /check was given: the run checks the file and loads nothing.
    bool CheckRequested();
    // The full path of the file /rejects names; empty without the option.
    std::string RejectsRequested();
    // The options of a CSV load from the command line (raises EDataFileError
    // for a value it cannot take).
    TCsvOptions CsvOptionsRequested();
    // Loads (or checks) the CSV file named by /in as the command line says,
    // counting into Summary(); OnProgress sees the share of the file read.
    void LoadCsv();
    // Loads (or checks) the CSV file at `path` with these options.
    void LoadCsv(const std::string& path, TCsvOptions options);
    std::function<void(std::uint64_t bytesRead, std::uint64_t fileBytes)> OnProgress;
    // Takes the session's login from the file /login names, if any; raises
    // ELoginFileError for a file that cannot be used.
    void UseLoginRequested();
    // The value of /commit: records per commit, `fallback` when the option
    // is not given. A value that is no whole number from 1 up raises
    // EDataFileError.
    long CommitEveryRequested(long fallback = 1);

    void ktFile_IO1ReadComplete(TktCustomFile_IO& Sender);

    // Loads (or with /check, checks) the data file as it stands in the memo,
    // or in `text`, a copy of it. Summary() counts what was done, also when
    // an error ended the run; OnPumpEvent sees each step. With /rejects, a
    // failing record goes to that file and the run goes on.
    void PumpTables();
    void PumpTables(const TktTextControl& text);
    const TPumpSummary& Summary() const { return Summary_; }
    TPumpEventHandler OnPumpEvent;
    // Told (on a thread of its own) when a record has waited about a second;
    // may be left empty.
    std::function<void(const std::string&)> OnLockWait;
    // Records per commit for the next run (TDataPump::CommitEvery).
    long CommitEvery = 1;
    // Seconds a record waits for a row locked by another transaction (TDataPump::LockTimeout).
    int LockTimeout = DefaultLockTimeout;

private:
    void RegisterSectionsWithoutKeys();
    // Counts an event of a run into the summary and passes it on.
    void Count(const TPumpEvent& event);
    // A watch that tells OnLockWait; none when that is empty.
    std::unique_ptr<TLockWaitWatch> LockWaitWatch() const;
    // The file named by /in, empty when none; see OpenCommandLineFile.
    std::string CommandLineFile();

    TChildDataModule& Session_;
    TktTextControl& Memo_;
    // The data file last read into the memo; empty before the first.
    std::string DataFile_;
    TPumpSummary Summary_;
};

} // namespace datloader
