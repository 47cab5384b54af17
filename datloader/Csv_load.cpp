/*
 * Loads the records of a CSV file into one table, or checks them against it. Run opens the file,
 * settles the column names from the options or the header row, connects, and passes its TRun, with
 * the reader and the current record, to Load or Check. Load sends the records through one prepared
 * statement while TCommits counts them and decides what a failure leaves in the table. Check
 * gathers the problems of the whole file and rolls back. The header row must be read first,
 * because the number of columns decides how empty lines are read.
 */
#include "Csv_load.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "Child_Datamodule.h"
#include "Csv_reader.h"
#include "ConversionSelect.h"
#include "DBErrors.h"
#include "FbClient.h"
#include "Firebird_Location_DM.h"
#include "IBPreparedStatement.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "Lock_wait_watch.h"
#include "ktCommon.h"
#include "ktErrors.h"
#include "Record_check.h"
#include "Record_failures.h"
#include "SelectBuilder.h"

namespace datloader {

using fbclient::QuoteName;

namespace {

// The load's commits, one every so many records, and what a failure leaves
// committed. An emptying of the table waits in the first batch, so that a
// failure before that batch's commit leaves the table as it was.
class TCommits {
public:
    TCommits(TIBTransaction& transaction, bool clearPending)
        : Transaction_(transaction), ClearPending_(clearPending)
    {
    }
    // A record was handled: loaded, or skipped or rejected.
    void Counted(bool loaded, long every)
    {
        // Skipped and rejected records move the interval on but are not counted as loaded. With
        // every at 3, two loaded records and a skipped one commit at the third and add 2 to
        // Committed_.
        PendingLoaded_ += loaded;
        if (++Pending_ >= every)
            Commit();
    }
    void Commit()
    {
        // There may be no open transaction, as when no record since the last commit reached a
        // statement.
        if (Transaction_.InTransaction())
            Transaction_.Commit();
        // The counts move only after the commit has returned. If it throws, Committed_ still tells
        // what is really in the table, and AfterFailure reports that number.
        Committed_ += PendingLoaded_;
        Pending_ = PendingLoaded_ = 0;
        ClearPending_ = false;
    }
    // Ends the transaction after the record at `line` failed: commits the
    // records before it, or rolls back while the emptying is not committed.
    // Says what is in the table and where a new run goes on.
    std::string AfterFailure(int line)
    {
        if (ClearPending_) {
            RollbackQuietly(Transaction_);
            return "Nothing was committed: the table was not emptied and keeps its rows, and no record of the "
                   "file was loaded.";
        }
        // With commits every 1000 records and the 2501st failing, 2000 are committed already and
        // the 500 pending ones are committed here. The message then says 2500, if none was
        // skipped.
        try {
            Commit();
        } catch (const std::exception& error) {
            return "The commit of the records before it failed too (" + OneLine(error.what()) + "): " +
                   std::to_string(Committed_) + " records were committed before them.";
        }
        return std::to_string(Committed_) + (Committed_ == 1 ? " record was" : " records were") +
               " committed before it; a new run can go on from line " + std::to_string(line) + ".";
    }
    // Of use only after AfterFailure: a flag still set then means that it took the rollback
    // branch, since a commit would have cleared it.
    bool RolledBack() const { return ClearPending_; }

private:
    TIBTransaction& Transaction_;
    bool ClearPending_;
    long Pending_ = 0;
    long PendingLoaded_ = 0;
    long Committed_ = 0;
};

TRow ValuesOf(const TCsvRecord& record)
{
    // A value the record lacks leaves its element as constructed, while an empty text that is
    // present is still passed on as a text.
    TRow values(record.Values.size());
    for (size_t i = 0; i < values.size(); ++i)
        if (record.Values[i])
            values[i] = TFieldValue{false, *record.Values[i]};
    return values;
}

void CheckValueCount(const TCsvRecord& record, size_t columns)
{
    if (record.Values.size() != columns)
        throw EDataFileError("the record has " + std::to_string(record.Values.size()) + " values, the table's " +
                             "columns in the file are " + std::to_string(columns));
}

} // namespace

char CsvDelimiter(const std::string& option)
{
    const std::string value = Trim_kt(option);
    if (value.empty() || value == TktINI_File::NullValue || value == ",")
        return ',';
    if (value == ";")
        return ';';
    if (SameText_kt(value, "tab") || value == "\t")
        return '\t';
    // An unknown text is refused instead of being taken as a comma, so a mistyped option cannot
    // split the file the wrong way.
    throw EDataFileError("/delimiter takes ; or tab (a comma without it), not \"" + value + "\". Nothing was loaded.");
}

std::vector<std::string> CsvFields(const std::string& option)
{
    std::vector<std::string> fields;
    // An empty list makes Run take the names from the header row.
    if (option.empty() || option == TktINI_File::NullValue)
        return fields;
    const auto names = Parse_kt(option, ",");
    for (int i = 0; i < names->Count(); ++i)
        fields.push_back(Trim_kt((*names)[i]));
    return fields;
}

std::string CsvFieldsText(const std::vector<std::string>& fields)
{
    std::string text;
    for (const std::string& field : fields)
        text += (text.empty() ? "" : ",") + field;
    return text;
}

TCsvLoad::TCsvLoad(TChildDataModule& session, TCsvOptions options) : Session_(session), Options_(std::move(options))
{
}

// What one run shares between its steps. Reader is built on File, so File is declared before it
// and outlives it.
struct TCsvLoad::TRun {
    std::string Path;
    std::ifstream File;
    std::uint64_t FileBytes = 0;
    std::optional<TCsvReader> Reader;
    std::vector<std::string> Columns;
    TCsvRecord Header;   // the header row, or nothing at line 1
    TCsvRecord Record;   // the record being loaded

    std::string Location(const TCsvRecord& record, const std::string& table) const
    {
        // Load cuts the table name and the two characters after it off this text, so the two must
        // change together.
        return table + ", line " + std::to_string(record.Line) + ": " + ShownRecord(record.Written);
    }
    // The next record; false at the end. A malformed one raises ECsvError
    // and stands in Record all the same.
    bool Next()
    {
        try {
            return Reader->Next(Record);
        } catch (const ECsvError& error) {
            Record = error.Record();
            throw EDataFileError(error.what());
        }
    }
};

void TCsvLoad::Run(const std::string& path)
{
    TRun run;
    run.Path = path;
    run.File.open(path, std::ios::binary);
    if (!run.File)
        throw EFOpenError("File not found\n\n        " + path);
    std::error_code error;
    // This overload reports a failure through the error code and does not throw. The size only
    // feeds OnProgress, so a failure does not stop the load.
    run.FileBytes = std::filesystem::file_size(path, error);
    run.Reader.emplace(run.File, Options_.Delimiter);
    run.Header.Line = 1;
    run.Columns = Options_.Fields;
    if (run.Columns.empty()) {
        if (!run.Reader->Next(run.Header))
            throw EDataFileError("The file " + path + " is empty: it needs a header row naming the columns, "
                                 "or /fields. Nothing was loaded.");
        for (const TCsvValue& name : run.Header.Values)
            run.Columns.push_back(Trim_kt(name.value_or("")));
    }
    // One column's NULL is written as an empty line.
    run.Reader->SetEmptyLineIsRecord(run.Columns.size() == 1);
    // The connection comes after the file's own checks, so a missing or empty file is reported
    // without it.
    Connect();
    Notify(Options_.Check ? TPumpEvent::CheckStarted : TPumpEvent::TableStarted, {});
    if (Options_.Check)
        Check(run);
    else
        Load(run);
}

void TCsvLoad::Connect()
{
    if (Firebird_Location().GetDatabasePath(Options_.Alias).empty())
        throw EDataFileError("Unknown database alias \"" + Options_.Alias +
                             "\": the alias file gives no location for it. Nothing was loaded.");
    // A Firebird transaction gets its lock timeout when it starts, so the timeout is set before
    // Load or Check can start one.
    Session_.IBQuery_Basic->Transaction()->SetLockTimeout(Options_.LockTimeout);
    Session_.SetIniDatabase(Options_.Alias);
    // A failed connection can show just as a session that is not connected, so it is turned into
    // an exception here.
    if (!Session_.IBDatabase_Basic->Connected())
        throw EDatabaseError(Session_.ConnectError() + "\r\nNothing was loaded.");
}

void TCsvLoad::Load(TRun& run)
{
    TIBTransaction& transaction = *Session_.IBQuery_Basic->Transaction();
    // The header row is passed on when the file has one; with the columns named in the options
    // there is none to pass.
    TCsvRejectsFile rejects(Options_.Rejects, Options_.Fields.empty() ? run.Header.Written : std::string(), run.Path);
    // Built inside the try so that a refused table or column is reported with its location, yet
    // declared outside so that the one prepared statement serves the whole loop.
    std::optional<TIBPreparedStatement> insert;
    try {
        insert.emplace(*Session_.IBDatabase_Basic, transaction,
                       (Options_.Modify ? "UPDATE OR INSERT INTO " : "insert into ") + QuoteName(Options_.Table) +
                           " (" + QuotedNameList(run.Columns) + ") values (" + ParameterMarkers(run.Columns.size()) + ")");
        // Emptied in the load's transaction, so a first batch that fails keeps the rows.
        if (Options_.Clear) {
            const std::string clear = "delete from " + QuoteName(Options_.Table);
            TIBPreparedStatement(*Session_.IBDatabase_Basic, transaction, clear).Execute({});
            Notify(TPumpEvent::TableCleared, clear);
        }
    } catch (const std::exception&) {
        // Ends the transaction in which the table may already have been emptied. The rethrow must
        // leave the method, as the loop relies on a prepared statement.
        RollbackQuietly(transaction);
        RethrowWith("\r\n" + run.Location(run.Header, Options_.Table) + "\r\nNothing was loaded.");
    }
    TCommits commits{transaction, Options_.Clear};
    for (;;) {
        try {
            // Reading is inside the try, so a malformed record takes the same way as one the
            // database refuses: to the rejects file or to the end of the load.
            if (!run.Next())
                break;
            CheckValueCount(run.Record, run.Columns.size());
            const TRow values = ValuesOf(run.Record);
            // False means that the record was skipped for its key and not loaded; it still counts
            // towards the next commit.
            const bool executed = RunByKeyRules(Options_.Modify, Options_.LockTimeout, [&] {
                // Only the statement can wait for a row; a slow commit is no such wait.
                const TLockWaitWatch::TScope watched(Watch, Options_.Table, run.Record.Line);
                try {
                    insert->Execute(values);
                } catch (const EIBInterBaseError& error) {
                    // An error that does not tell which value was refused is replaced by one
                    // naming the column that RefusedColumn finds from the same values. Other
                    // errors go on unchanged.
                    if (!IsUnnamedValueFault(error.what()))
                        throw;
                    throw NamedValueError(error, Options_.Table,
                                          RefusedColumn(*Session_.IBDatabase_Basic, transaction, Options_.Table,
                                                        OwnTypes(run.Columns), values));
                }
            });
            Notify(executed ? TPumpEvent::RowLoaded : TPumpEvent::DuplicateKeySkipped, {});
            commits.Counted(executed, Options_.CommitEvery);
        } catch (const std::exception& error) {
            const std::string location = run.Location(run.Record, Options_.Table);
            // A rejects file alone does not keep the load going: an error that Rejectable turns
            // down still ends it.
            if (!rejects.Active() || !Rejectable(error)) {
                Notify(TPumpEvent::RecordNotLoaded, location.substr(Options_.Table.size() + 2));
                // Comes before RolledBack is asked, and before the rethrow, because its text is
                // part of the message.
                const std::string after = commits.AfterFailure(run.Record.Line);
                if (commits.RolledBack())
                    Notify(TPumpEvent::RolledBack, {});
                RethrowWith("\r\n" + location + "\r\n" + after);
            }
            rejects.Write(run.Record.Written, run.Record.Line, error.what());
            Notify(TPumpEvent::RecordRejected, location);
            commits.Counted(false, Options_.CommitEvery);
        }
        if (OnProgress)
            OnProgress(run.Reader->BytesRead(), run.FileBytes);
    }
    // Commits the last, partial batch: of 2500 records at 1000 a commit, the final 500. With a
    // file that has no records, this is what makes the emptying of the table last.
    commits.Commit();
}

void TCsvLoad::Check(TRun& run)
{
    TIBTransaction& transaction = *Session_.IBQuery_Basic->Transaction();
    // A guard object, so the transaction is rolled back on each way out, also when RaiseIfFailing
    // throws.
    const TRollbackAtEnd rollback(transaction);
    TCheckProblems problems;
    const auto problem = [&](const TCsvRecord& record, const std::string& what, bool skipped = false) {
        // The address tells a problem of the table or its columns from one of a record, so callers
        // must pass run.Header itself and not a copy.
        problems.Add("line " + std::to_string(record.Line), what, &record != &run.Header, skipped);
    };
    // Stays null when the table or the columns are refused. The loop then still reads the file to
    // the end, so malformed records and wrong value counts are reported in the same run.
    std::unique_ptr<TRecordCheck> check;
    try {
        check = std::make_unique<TRecordCheck>(*Session_.IBDatabase_Basic, transaction, Options_.Table, run.Columns,
                                               TRecordCheck::TOptions{Options_.Modify, Options_.Clear});
    } catch (const std::exception& error) {
        problem(run.Header, error.what());
    }
    for (;;) {
        try {
            if (!run.Next())
                break;
            Notify(TPumpEvent::RecordChecked, {});
            CheckValueCount(run.Record, run.Columns.size());
            if (!check)
                continue;
            // An empty text means that the record would be loaded; otherwise it is the reason for
            // skipping it, noted as a skip and not as a failure.
            const std::string skipped = check->Check(ValuesOf(run.Record));
            if (!skipped.empty()) {
                problem(run.Record, skipped, true);
                Notify(TPumpEvent::DuplicateKeySkipped, {});
            }
        } catch (const std::exception& error) {
            problem(run.Record, error.what());
        }
        if (OnProgress)
            OnProgress(run.Reader->BytesRead(), run.FileBytes);
    }
    // Failures are raised together, after the whole file has been read. When there are none, the
    // texts returned are the skips, and they are passed on as warnings.
    for (const std::string& skipped : problems.RaiseIfFailing(" in table " + Options_.Table))
        Notify(TPumpEvent::Warning, Options_.Table + ", " + skipped);
}

void TCsvLoad::Notify(TPumpEvent::TKind kind, std::string text) const
{
    // Without a listener the event is dropped, so callers need no test of their own.
    if (OnPumpEvent)
        OnPumpEvent(TPumpEvent{kind, Options_.Table, std::move(text)});
}

} // namespace datloader
