#pragma once
// The pump: loads the table sections of a data file into the database that
// the file names, one statement per row and one commit per row or per batch
// of rows. The keys come from
// the data-file INI component as it was read; the field lines and records
// come from the text as it stands now.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DBFields.h"
#include "IBPreparedStatement.h"

class TChildDataModule;
class TIBQuery;
class TktINI_File;
class TktTextControl;

namespace datloader {

class TLockWaitWatch;
class TRejectsFile;

// What the pump did with one step, as it happened.
struct TPumpEvent {
    enum TKind {
        TableStarted,         // a section's header was found; Text is empty
        CheckStarted,         // as TableStarted, for a check that loads nothing
        RecordChecked,        // a check met a record; Text is empty
        TableCleared,         // Text: the delete statement as executed
        RowLoaded,            // Text: the insert (or update-or-insert) statement as executed
        DuplicateKeySkipped,  // Text: the statement the database refused for a duplicate key
        WrongValueCount,      // Text: the record line, skipped for its number of values
        RecordRejected,       // Text: where the record stands; it failed and went to the rejects file
        Warning,              // Text: what in the section looks like a mistake, in words
        RecordNotLoaded,      // Text: where the run stopped ("line N: record"); that record is not in the table
        RecordOutcomeUnknown, // Text: as RecordNotLoaded, but its commit was under way: it may be in the table
        BatchOutcomeUnknown,  // Text: "lines A to B (N records)" run since the last commit, whose commit failed
        RolledBack,           // the run's uncommitted rows, and the emptying of the table, were rolled back
    };
    TKind Kind;
    std::string Table;
    std::string Text;
};

using TPumpEventHandler = std::function<void(const TPumpEvent&)>;

// A data file that the pump cannot load as written (not a database error).
class EDataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data type of a section without a DataType key.
inline constexpr const char* DefaultDataType = "Tabs";

// Seconds a record waits for a row locked by another transaction.
inline constexpr int DefaultLockTimeout = 60;

// "#tab#" becomes a tab, then "#crlf#" becomes CR LF, both in any letter case.
std::string ReplaceEscapes(std::string text);

// Runs one record's statement by the key rules: a duplicate key is skipped
// (returns false); in a Modify load it is run once more (its key may have
// been committed meanwhile by another load) and then fails; a row locked by
// another transaction fails with that said. Other errors propagate.
bool RunByKeyRules(bool modify, int lockTimeout, const std::function<void()>& run);

// "?, ?, ?": one parameter marker per value.
std::string ParameterMarkers(size_t count);

// The names of a Tabs section's field line, each trimmed.
std::vector<std::string> TabsFieldNames(const std::string& fieldLine);

// A Tabs value as the database gets it: trimmed, "''" read as one quote,
// escapes replaced.
std::string TabsValue(const std::string& written);

// The record as written, or its first 200 characters, "…" and its length.
std::string ShownRecord(const std::string& written);

// Rethrows the current error, of the same kind, with `added` after its message.
[[noreturn]] void RethrowWith(const std::string& added);

class TDataPump {
public:
    // All three must outlive the pump. Text holds the data file's lines,
    // possibly edited since ktINI_File_dat read the file.
    TDataPump(TktINI_File& ktINI_File_dat, const TktTextControl& Text, TChildDataModule& Session);

    // Called for every step; may be left empty.
    TPumpEventHandler OnPumpEvent;
    // The data file that was read into the text and the INI component; empty
    // when none was.
    std::string DataFile;
    // Records run per commit. 1 commits every statement on its own; more
    // keep a section's records in one transaction until that many have run
    // (or the section ends), and an error commits the ones before it.
    long CommitEvery = 1;
    // Seconds a record waits for a row that another transaction holds
    // before the run fails at it (1 to 255).
    int LockTimeout = DefaultLockTimeout;
    // Where failing records go while the run goes on; none: the first ends it.
    TRejectsFile* Rejects = nullptr;
    // Tells of a record that waits long; may be none.
    TLockWaitWatch* Watch = nullptr;

    // Connects to the database the file names (EDataFileError when the
    // alias file gives it no location).
    void Connect();
    // Connects to the file's database and loads its table sections in the
    // INI component's order. The first error that is not a duplicate key
    // ends the run; every row before it stays committed. A data file whose
    // alias gives no location ends the run before any statement.
    void PumpTables();
    // One section, its name in capitals.
    void PumpTable(const std::string& Name);
    void InsertTabsRecord(const std::string& Record);
    void InsertExplicitRecord(const std::string& Record);

    struct TStatementResult {
        std::string Statement;   // the text as sent, escapes replaced
        bool Executed;           // false: skipped as a duplicate key
    };
    // Executes and commits one statement (in a batch: executes it and leaves
    // the commit to the batch); a duplicate-key error skips it, every other
    // error propagates. With values (a Tabs record), the section's insert is
    // run with them as its parameters, and Text only names the record.
    TStatementResult RunDataStatement(const std::string& Text, const TRow* values = nullptr);

    // The start of a record's statement: "insert into "T" (fields) values "
    // (for Modify, update or insert).
    static std::string InsertPrefix(const std::string& table, const std::string& fieldList, bool modify);
    // Index of the section's header line, -1 when no line matches it.
    static int FindHeader(const std::vector<std::string>& lines, const std::string& name);
    // Index of the field line after the header, -1 when the section has none.
    static int FindFieldLine(const std::vector<std::string>& lines, int header);
    // A trimmed line after the field line that is no record: a key line, a
    // comment or an empty line.
    static bool IsSkippedLine(const std::string& trimmedLine);

private:
    void CheckDatabaseNamed(const std::string& alias) const;
    void Notify(TPumpEvent::TKind kind, std::string text) const;
    void Warn(const std::string& text) const;
    void WarnAboutKeys(const std::string& dataType, const std::string& action) const;
    void WarnAboutLaterHeaders(const std::vector<std::string>& lines, int header) const;
    // Runs the statement of the text's line at index `line`; an error it
    // raises names that line (table, line number, text as written).
    void RunLocated(int line, const std::string& written, const std::function<void()>& run);
    // Rethrows the error that ended the record at `line`, located.
    [[noreturn]] void RunLocatedFailed(int line, const std::string& written);
    bool CommitWasRunning() const;
    // With a rejects file: writes the record failing at `line` there and
    // returns true when the run may go on.
    bool Rejected(int line, const std::string& written, const std::exception& error);
    void RunRecordStatement(const std::string& statement, const TRow* values = nullptr);
    // The column whose value of the record being run the database refuses;
    // values: a Tabs record's, none for an Explicit record.
    std::string RefusedColumn(const TRow* values);
    // Runs the section's insert, prepared once, with a record's values.
    void ExecutePrepared(const std::string& statement, const TRow& values);

    // The records run since the batch's last commit.
    struct TBatch {
        int FirstLine = 0;
        int LastLine = 0;
        long Records = 0;
        std::string Lines() const;
    };
    bool Batching() const { return CommitEvery > 1 && InRecords_; }
    // The session's query, closed, holding `statement`.
    TIBQuery& QueryWith(const std::string& statement);
    // Runs a record's statement in the batch's transaction, in one call.
    void ExecuteUncommitted(const std::string& statement);
    // Commits the batch when it is full, or always when `force`.
    void CommitBatch(bool force);
    // After an error: commits the records before it. Returns what is then
    // unknown (empty when the commit went through or nothing was pending).
    std::string CommitBatchAfterError();
    static bool IsKeyLine(const std::string& trimmedLine);
    std::string FieldList(const std::string& name, const std::string& fieldLine);

    TktINI_File& ktINI_File_dat_;
    const TktTextControl& Text_;
    TChildDataModule& Session_;

    // The section being pumped.
    std::string Table_;
    std::string DataType_;
    bool Modify_ = false;
    std::string Prefix_;
    std::optional<TIBPreparedStatement> Insert_;  // a Tabs section's insert with parameters
    std::vector<std::string> FieldNames_;  // the section's columns, as the database spells them
    std::string ExplicitRecord_;           // the Explicit record being run
    long Records_ = 0;            // records of the section...
    long WrongValueCounts_ = 0;   // ...and how many of them were skipped for their number of values
    bool InRecords_ = false;      // the records of a section are being run
    int Line_ = 0;                // index of the text line being run
    TBatch Batch_;
};

} // namespace datloader
