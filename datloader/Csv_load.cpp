#include "Csv_load.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "Child_Datamodule.h"
#include "Csv_reader.h"
#include "DBErrors.h"
#include "Firebird_Location_DM.h"
#include "IBPreparedStatement.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "Lock_wait_watch.h"
#include "ktCommon.h"
#include "ktErrors.h"
#include "Record_failures.h"

namespace datloader {

namespace {

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string Joined(const std::vector<std::string>& items, const std::string& separator,
                   const std::function<std::string(const std::string&)>& each)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : separator) + each(item);
    return joined;
}

TRow ValuesOf(const TCsvRecord& record)
{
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
    throw EDataFileError("/delimiter takes ; or tab (a comma without it), not \"" + value + "\". Nothing was loaded.");
}

std::vector<std::string> CsvFields(const std::string& option)
{
    std::vector<std::string> fields;
    if (option.empty() || option == TktINI_File::NullValue)
        return fields;
    const auto names = Parse_kt(option, ",");
    for (int i = 0; i < names->Count(); ++i)
        fields.push_back(Trim_kt((*names)[i]));
    return fields;
}

TCsvLoad::TCsvLoad(TChildDataModule& session, TCsvOptions options) : Session_(session), Options_(std::move(options))
{
}

struct TCsvLoad::TRun {
    std::ifstream File;
    std::uint64_t FileBytes = 0;
    std::optional<TCsvReader> Reader;
    std::vector<std::string> Columns;
    TCsvRecord Header;   // the header row, or nothing at line 1
    TCsvRecord Record;   // the record being loaded

    std::string Location(const TCsvRecord& record, const std::string& table) const
    {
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
    run.File.open(path, std::ios::binary);
    if (!run.File)
        throw EFOpenError("File not found\n\n        " + path);
    std::error_code error;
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
    Connect();
    Notify(TPumpEvent::TableStarted, {});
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
    Session_.IBQuery_Basic->Transaction()->SetLockTimeout(Options_.LockTimeout);
    Session_.SetIniDatabase(Options_.Alias);
    if (!Session_.IBDatabase_Basic->Connected())
        throw EDatabaseError(Session_.ConnectError() + "\r\nNothing was loaded.");
}

void TCsvLoad::Load(TRun& run)
{
    // The transaction the session's statements and commits run in.
    TIBTransaction& transaction = *Session_.IBQuery_Basic->Transaction();
    const std::string table = Quoted(Options_.Table);
    std::optional<TIBPreparedStatement> insert;
    try {
        if (Options_.Clear) {
            Session_.ExecuteSQL("Delete From " + table + " ");
            Notify(TPumpEvent::TableCleared, {});
        }
        const std::string fields = Joined(run.Columns, ", ", Quoted);
        const std::string markers = Joined(run.Columns, ", ", [](const std::string&) { return "?"; });
        insert.emplace(*Session_.IBDatabase_Basic, transaction,
                       (Options_.Modify ? "UPDATE OR INSERT INTO " : "insert into ") + table + " (" + fields +
                           ") values (" + markers + ")");
    } catch (const std::exception&) {
        RethrowWith("\r\n" + run.Location(run.Header, Options_.Table));
    }
    TRejectsFile rejects(Options_.Rejects);
    long pending = 0;
    const auto commit = [&] {
        if (transaction.InTransaction())
            transaction.Commit();
        pending = 0;
    };
    for (;;) {
        try {
            if (!run.Next())
                break;
            CheckValueCount(run.Record, run.Columns.size());
            const TLockWaitWatch::TScope watched(Watch, Options_.Table, run.Record.Line);
            const bool executed = RunByKeyRules(Options_.Modify, Options_.LockTimeout,
                                                [&] { insert->Execute(ValuesOf(run.Record)); });
            Notify(executed ? TPumpEvent::RowLoaded : TPumpEvent::DuplicateKeySkipped, {});
            if (++pending >= Options_.CommitEvery)
                commit();
        } catch (const std::exception& error) {
            const std::string location = run.Location(run.Record, Options_.Table);
            if (!rejects.Active() || !Rejectable(error)) {
                Notify(TPumpEvent::RecordNotLoaded, location.substr(Options_.Table.size() + 2));
                commit();
                RethrowWith("\r\n" + location);
            }
            rejects.Write(run.Record.Written, "# " + OneLine(error.what()));
            Notify(TPumpEvent::RecordRejected, location);
        }
        if (OnProgress)
            OnProgress(run.Reader->BytesRead(), run.FileBytes);
    }
    commit();
}

void TCsvLoad::Check(TRun& run)
{
    TIBTransaction& transaction = *Session_.IBQuery_Basic->Transaction();
    TCheckProblems problems;
    const auto problem = [&](const TCsvRecord& record, const std::string& what) {
        problems.Add("line " + std::to_string(record.Line), what, &record != &run.Header);
    };
    std::optional<TIBPreparedStatement> convert;
    try {
        const std::string table = Quoted(Options_.Table);
        convert.emplace(*Session_.IBDatabase_Basic, transaction,
                        "select " + Joined(run.Columns, ", ", [&](const std::string& column) {
                            return "cast(? as type of column " + table + "." + Quoted(column) + ")";
                        }) + " from rdb$database");
    } catch (const std::exception& error) {
        problem(run.Header, error.what());
    }
    for (;;) {
        try {
            if (!run.Next())
                break;
            CheckValueCount(run.Record, run.Columns.size());
            if (convert)
                convert->SelectOne(ValuesOf(run.Record));
        } catch (const std::exception& error) {
            problem(run.Record, error.what());
        }
        if (OnProgress)
            OnProgress(run.Reader->BytesRead(), run.FileBytes);
    }
    if (transaction.InTransaction())
        transaction.Rollback();
    problems.RaiseIfFailing(" in table " + Options_.Table);
}

void TCsvLoad::Notify(TPumpEvent::TKind kind, std::string text) const
{
    if (OnPumpEvent)
        OnPumpEvent(TPumpEvent{kind, Options_.Table, std::move(text)});
}

} // namespace datloader
