#pragma once
// Checks a data file against its database and writes nothing: that each
// table section's table and columns exist, that each Tabs record has as many
// values as its field line has names, that each record passes the record
// check (types, NOT NULL, domains, repeated keys), and that each Explicit
// record's statement is one the database takes. Values are converted by a
// cast in a select and statements only prepared, never run, so no trigger
// fires and no generator moves.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Datloader_pump.h"
#include "Record_failures.h"

class TChildDataModule;
class TIBPreparedStatement;
class TktINI_File;
class TktTextControl;

namespace datloader {

class TRecordCheck;

class TDataFileCheck {
public:
    // All three must outlive the check; as for TDataPump.
    TDataFileCheck(TktINI_File& ktINI_File_dat, const TktTextControl& Text, TChildDataModule& Session);

    TPumpEventHandler OnPumpEvent;
    // The data file read, for the messages about its alias.
    std::string DataFile;

    // Checks every table section in the order a load takes them. Raises
    // ECheckFailed listing every problem, each with its table and line, when
    // any would end the load; records the load would skip are told as
    // warnings.
    void Run();

private:
    void CheckSection(const std::string& name);
    void CheckTabsRecords(int fieldLine);
    void CheckExplicitRecords(int fieldLine, const std::string& fieldList);
    // The section's record check; none, with the problem noted at the field line, when the table refuses it.
    std::unique_ptr<TRecordCheck> RecordCheck(const std::vector<std::string>& columns, int fieldLine);
    // Runs one record's check, noting what it finds at `line`.
    void CheckRecord(int line, const std::function<std::string()>& check);
    // The record lines after the field line, by index.
    std::vector<int> RecordLines(int fieldLine) const;
    // Prepares `sql`; none, with the problem noted at `line`, when the database refuses it.
    std::unique_ptr<TIBPreparedStatement> Prepared(const std::string& sql, int line, bool record);
    void Problem(int line, const std::string& what, bool record, bool skipped = false);
    void Notify(TPumpEvent::TKind kind, std::string text) const;

    TktINI_File& ktINI_File_dat_;
    const TktTextControl& Text_;
    TChildDataModule& Session_;
    TCheckProblems Problems_;
    std::vector<std::string> Lines_;
    std::string Table_;
    bool Modify_ = false;
    bool Emptied_ = false;   // the section's Action empties the table first
};

} // namespace datloader
