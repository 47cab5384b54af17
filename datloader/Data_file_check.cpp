/*
 * Walks the sections of a data file and collects problems instead of stopping at the first. Run
 * connects through a TDataPump and hands each section to CheckSection, which sets Table_, Emptied_
 * and Modify_ for the methods below it and chooses the Tabs or the Explicit path. Both paths first
 * test the table and columns once at the field line, then go through the record lines. Findings
 * gather in Problems_, and Run raises or reports them after the last section.
 */
#include "Data_file_check.h"

#include <algorithm>

#include "Child_Datamodule.h"
#include "FbClient.h"
#include "IBPreparedStatement.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "ktCommon.h"
#include "ktINI_File.h"
#include "ktTextControl.h"
#include "Record_check.h"
#include "SelectBuilder.h"
#include "Sql_values.h"

namespace datloader {

using fbclient::QuoteName;

TDataFileCheck::TDataFileCheck(TktINI_File& ktINI_File_dat, const TktTextControl& Text, TChildDataModule& Session)
    : ktINI_File_dat_(ktINI_File_dat), Text_(Text), Session_(Session)
{
}

void TDataFileCheck::Run()
{
    TDataPump pump(ktINI_File_dat_, Text_, Session_);
    pump.DataFile = DataFile;
    pump.Connect();
    // Taken after Connect and held as a local, so it also acts when RaiseIfFailing throws below.
    const TRollbackAtEnd rollback(*Session_.IBQuery_Basic->Transaction());
    Lines_ = Text_.Lines().Lines();
    TStringList sections;
    ktINI_File_dat_.ReadSections(sections);
    for (const std::string& section : sections) {
        const std::string name = UpperCase_kt(section);
        if (name != "DATABASE" && !SameText_kt(name, "notes"))
            CheckSection(name);
    }
    // Throws when a problem would end the load; otherwise it returns the records a load would
    // skip, which become warnings.
    for (const std::string& skipped : Problems_.RaiseIfFailing(""))
        Notify(TPumpEvent::Warning, skipped);
}

void TDataFileCheck::CheckSection(const std::string& name)
{
    const int header = TDataPump::FindHeader(Lines_, name);
    const std::string action = ktINI_File_dat_.ReadString(name, "Action", "append");
    if (header < 0 || SameText_kt(action, "notes"))
        return;
    // The name comes from the header line because the section name was put in upper case: [Orders]
    // must stay Orders, as a quoted name is case-sensitive.
    Table_ = Between_kt(Trim_kt(Lines_[header]), "[", "]", false);
    Notify(TPumpEvent::CheckStarted, {});
    Emptied_ = SameText_kt(action, "Clear");
    // The statement is dropped as soon as it is prepared. A refusal is noted at the header line,
    // and the section's other checks still go on.
    if (Emptied_)
        Prepared("Delete From " + QuoteName(Table_) + " ", header, false);
    const int fieldLine = TDataPump::FindFieldLine(Lines_, header);
    if (fieldLine < 0)
        return;
    const std::string dataType = UpperCase_kt(ktINI_File_dat_.ReadString(name, "DataType", DefaultDataType));
    Modify_ = SameText_kt(action, "Modify");
    if (dataType == "TABS")
        CheckTabsRecords(fieldLine);
    else if (dataType == "EXPLICIT")
        CheckExplicitRecords(fieldLine, ktINI_File_dat_.ReadString(name, "Fields"));
}

void TDataFileCheck::CheckTabsRecords(int fieldLine)
{
    const std::vector<std::string> names = TabsFieldNames(Lines_[fieldLine]);
    // The table, its columns and (for Modify) its primary key, as the load's insert needs them.
    if (!Prepared(ReplaceEscapes(TDataPump::InsertPrefix(Table_, QuotedNameList(names), Modify_) + "(" +
                                 ParameterMarkers(names.size()) + ")"),
                  fieldLine, false))
        return;
    std::vector<std::string> columns;
    for (const std::string& name : names)
        columns.push_back(ReplaceEscapes(name));
    const auto check = RecordCheck(columns, fieldLine);
    if (!check)
        return;
    for (const int line : RecordLines(fieldLine)) {
        Notify(TPumpEvent::RecordChecked, {});
        const auto values = Parse_kt(Trim_kt(Lines_[line]), "\t");
        // With four names and three values the load would pass over this record, so it is noted as
        // skipped and does not by itself make the check fail.
        if (values->Count() != static_cast<int>(columns.size())) {
            Problem(line, "the record has " + std::to_string(values->Count()) + " values, the field line names " +
                              std::to_string(columns.size()) + ": the load skips it", true, true);
            Notify(TPumpEvent::WrongValueCount, {});
            continue;
        }
        TRow row;
        for (int i = 0; i < values->Count(); ++i)
            row.push_back(TFieldValue{false, TabsValue((*values)[i])});
        CheckRecord(line, [&] { return check->Check(row); });
    }
}

void TDataFileCheck::CheckExplicitRecords(int fieldLine, const std::string& fieldList)
{
    // No record has been read yet, so a select tests the table and the field list without needing
    // values.
    if (!Prepared(ReplaceEscapes("select " + fieldList + " from " + QuoteName(Table_)), fieldLine, false))
        return;
    const std::vector<std::string> columns = FieldListNames(ReplaceEscapes(fieldList));
    // May be null. Unlike the Tabs path, this one then goes on, because preparing each record's
    // own statement still finds faults.
    const auto check = RecordCheck(columns, fieldLine);
    for (const int line : RecordLines(fieldLine)) {
        Notify(TPumpEvent::RecordChecked, {});
        const std::string record = Trim_kt(Lines_[line]);
        // The values are part of the SQL text here, so every record needs its own statement. One
        // that is refused goes no further, which keeps it from being reported twice.
        if (!Prepared(ReplaceEscapes(TDataPump::InsertPrefix(Table_, fieldList, Modify_) + " (" + record + ") "),
                      line, true))
            continue;
        const std::vector<std::string> values = SqlListItems(ReplaceEscapes(record));
        // An expression might call a generator: such a record is prepared only.
        if (check && std::all_of(values.begin(), values.end(), IsSqlConstant))
            CheckRecord(line, [&] { return check->CheckConstants(values); });
    }
}

std::unique_ptr<TRecordCheck> TDataFileCheck::RecordCheck(const std::vector<std::string>& columns, int fieldLine)
{
    try {
        return std::make_unique<TRecordCheck>(*Session_.IBDatabase_Basic, *Session_.IBQuery_Basic->Transaction(),
                                              Table_, columns, TRecordCheck::TOptions{Modify_, Emptied_});
    } catch (const std::exception& error) {
        // Noted as a fault of the section and not of a single record, since it would meet every
        // record alike.
        Problem(fieldLine, error.what(), false);
        return nullptr;
    }
}

// A check has three outcomes: an empty text passes, a text tells why the load would skip the
// record, and an exception is a failure. Catching it here lets the next record be checked.
void TDataFileCheck::CheckRecord(int line, const std::function<std::string()>& check)
{
    try {
        const std::string skipped = check();
        if (skipped.empty())
            return;
        Problem(line, skipped, true, true);
        Notify(TPumpEvent::DuplicateKeySkipped, {});
    } catch (const std::exception& error) {
        Problem(line, error.what(), true);
    }
}

// Stops at the next line that begins with a bracket. With the field line at index 4, records at 5
// and 7, a skipped line at 6 and a header at 8, the result is 5 and 7.
std::vector<int> TDataFileCheck::RecordLines(int fieldLine) const
{
    std::vector<int> records;
    for (size_t i = static_cast<size_t>(fieldLine) + 1; i < Lines_.size(); ++i) {
        const std::string line = Trim_kt(Lines_[i]);
        if (TDataPump::IsSkippedLine(line))
            continue;
        if (line[0] == '[')
            break;
        records.push_back(static_cast<int>(i));
    }
    return records;
}

// Callers use the result only as a yes or no; preparing lets the database judge the statement
// without running it.
std::unique_ptr<TIBPreparedStatement> TDataFileCheck::Prepared(const std::string& sql, int line, bool record)
{
    try {
        return std::make_unique<TIBPreparedStatement>(*Session_.IBDatabase_Basic,
                                                      *Session_.IBQuery_Basic->Transaction(), sql);
    } catch (const std::exception& error) {
        Problem(line, error.what(), record);
        return nullptr;
    }
}

void TDataFileCheck::Problem(int line, const std::string& what, bool record, bool skipped)
{
    Problems_.Add(Table_ + ", line " + std::to_string(line + 1), what, record, skipped);
}

void TDataFileCheck::Notify(TPumpEvent::TKind kind, std::string text) const
{
    if (OnPumpEvent)
        OnPumpEvent(TPumpEvent{kind, Table_, std::move(text)});
}

} // namespace datloader
