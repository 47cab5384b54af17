#pragma once
// Loads a CSV file into one table: the insert (or, for /modify, update or
// insert) is prepared once with parameters and run for every record; or,
// for /check, every record is converted to the columns' types through the
// database and nothing is written.

#include <functional>
#include <string>
#include <vector>

#include "Datloader_pump.h"

class TChildDataModule;

namespace datloader {

class TLockWaitWatch;

// Records per commit of a CSV load that names no other number.
inline constexpr long CsvCommitEvery = 10000;

struct TCsvOptions {
    std::string Alias;
    std::string Table;                 // as the database spells it
    std::vector<std::string> Fields;   // the columns when the file has no header row
    char Delimiter = ',';
    bool Clear = false;                // empty the table first
    bool Modify = false;               // update rows by primary key, insert the others
    bool Check = false;                // convert every value, write nothing
    std::string Rejects;               // failing records go to this file; empty: the first ends the run
    long CommitEvery = CsvCommitEvery;
    int LockTimeout = DefaultLockTimeout;
};

// Reads the options of a CSV load from the command line's values; raises
// EDataFileError for a delimiter it does not know.
char CsvDelimiter(const std::string& option);
std::vector<std::string> CsvFields(const std::string& option);
// The columns as /fields takes them: "A,B,C".
std::string CsvFieldsText(const std::vector<std::string>& fields);

class TCsvLoad {
public:
    // The session must outlive the load.
    TCsvLoad(TChildDataModule& session, TCsvOptions options);

    TPumpEventHandler OnPumpEvent;
    // Told the bytes of the file read so far, after every record.
    std::function<void(std::uint64_t bytesRead, std::uint64_t fileBytes)> OnProgress;
    // Tells of a record that waits long; may be none.
    TLockWaitWatch* Watch = nullptr;

    // Loads or checks the file. A failing record ends the run with the
    // database's message, then table, line and record, and what was
    // committed (the records before it; nothing while the emptying of the
    // table waits for its first commit), unless rejects are written. A
    // check that finds problems raises ECheckFailed listing every one with
    // its line.
    void Run(const std::string& path);

private:
    struct TRun;
    void Connect();
    void Load(TRun& run);
    void Check(TRun& run);
    void Notify(TPumpEvent::TKind kind, std::string text) const;

    TChildDataModule& Session_;
    TCsvOptions Options_;
};

} // namespace datloader
