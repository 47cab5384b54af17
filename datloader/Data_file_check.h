#pragma once
// Checks a data file against its database and writes nothing: that each
// table section's table and columns exist, that each Tabs record has as many
// values as its field line has names, that each value converts to its
// column's type, and that each Explicit record's statement is one the
// database takes. Values are converted by a cast in a select and statements
// only prepared, never run, so no trigger fires and no generator moves.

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
    void CheckTabsRecords(int fieldLine, const std::string& names);
    void CheckExplicitRecords(int fieldLine, const std::string& fieldList);
    void CheckExplicitValues(int line, const std::string& fieldList, const std::string& record);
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
};

// The items of an SQL list split at its commas, each trimmed; commas inside
// quotes or parentheses do not split.
std::vector<std::string> SqlListItems(const std::string& list);
// A value written as a constant (a string, a number, NULL, TRUE or FALSE, a
// date, time or timestamp literal): one that can be converted by running it
// without any effect.
bool IsSqlConstant(const std::string& value);

} // namespace datloader
