#include "Data_file_check.h"

#include <regex>

#include "Child_Datamodule.h"
#include "IBPreparedStatement.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "ktCommon.h"
#include "ktINI_File.h"
#include "ktTextControl.h"

namespace datloader {

namespace {

// Rolls back what the check's prepares and selects started, on every way out.
class TRollbackAtEnd {
public:
    explicit TRollbackAtEnd(TIBTransaction& transaction) : Transaction_(transaction) {}
    ~TRollbackAtEnd()
    {
        try {
            if (Transaction_.InTransaction())
                Transaction_.Rollback();
        } catch (const std::exception&) {
            // Nothing was written; the transaction ends with the connection.
        }
    }
    TRollbackAtEnd(const TRollbackAtEnd&) = delete;
    TRollbackAtEnd& operator=(const TRollbackAtEnd&) = delete;

private:
    TIBTransaction& Transaction_;
};

// "select cast(<v1> as type of column "T".<c1>), ... from rdb$database"
std::string ConversionSelect(const std::string& table, const std::vector<std::string>& columns,
                             const std::vector<std::string>& values)
{
    std::string casts;
    for (size_t i = 0; i < columns.size(); ++i)
        casts += (i == 0 ? "cast(" : ", cast(") + values[i] + " as type of column \"" + table + "\"." + columns[i] + ")";
    return "select " + casts + " from rdb$database";
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ", ") + item;
    return joined;
}

} // namespace

std::vector<std::string> SqlListItems(const std::string& list)
{
    std::vector<std::string> items;
    std::string item;
    char quote = 0;
    int depth = 0;
    for (const char c : list) {
        if (quote != 0)
            quote = c == quote ? 0 : quote; // a doubled quote closes and opens again
        else if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(' || c == ')')
            depth += c == '(' ? 1 : -1;
        else if (c == ',' && depth == 0) {
            items.push_back(Trim_kt(item));
            item.clear();
            continue;
        }
        item += c;
    }
    items.push_back(Trim_kt(item));
    return items;
}

bool IsSqlConstant(const std::string& value)
{
    static const std::regex constant(R"((null|true|false|[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?|)"
                                     R"(((date|time|timestamp)\s*)?'([^']|'')*'))",
                                     std::regex::icase | std::regex::optimize);
    return std::regex_match(value, constant);
}

TDataFileCheck::TDataFileCheck(TktINI_File& ktINI_File_dat, const TktTextControl& Text, TChildDataModule& Session)
    : ktINI_File_dat_(ktINI_File_dat), Text_(Text), Session_(Session)
{
}

void TDataFileCheck::Run()
{
    TDataPump pump(ktINI_File_dat_, Text_, Session_);
    pump.DataFile = DataFile;
    pump.Connect();
    const TRollbackAtEnd rollback(*Session_.IBQuery_Basic->Transaction());
    Lines_ = Text_.Lines().Lines();
    TStringList sections;
    ktINI_File_dat_.ReadSections(sections);
    for (const std::string& section : sections) {
        const std::string name = UpperCase_kt(section);
        if (name != "DATABASE" && !SameText_kt(name, "notes"))
            CheckSection(name);
    }
    for (const std::string& skipped : Problems_.RaiseIfFailing(""))
        Notify(TPumpEvent::Warning, skipped);
}

void TDataFileCheck::CheckSection(const std::string& name)
{
    const int header = TDataPump::FindHeader(Lines_, name);
    const std::string action = ktINI_File_dat_.ReadString(name, "Action", "append");
    if (header < 0 || SameText_kt(action, "notes"))
        return;
    Table_ = Between_kt(Trim_kt(Lines_[header]), "[", "]", false);
    Notify(TPumpEvent::TableStarted, {});
    if (SameText_kt(action, "Clear"))
        Prepared("Delete From \"" + Table_ + "\" ", header, false);
    const int fieldLine = TDataPump::FindFieldLine(Lines_, header);
    if (fieldLine < 0)
        return;
    const std::string dataType = UpperCase_kt(ktINI_File_dat_.ReadString(name, "DataType", DefaultDataType));
    Modify_ = SameText_kt(action, "Modify");
    if (dataType == "TABS")
        CheckTabsRecords(fieldLine, Trim_kt(Lines_[fieldLine]));
    else if (dataType == "EXPLICIT")
        CheckExplicitRecords(fieldLine, ktINI_File_dat_.ReadString(name, "Fields"));
}

void TDataFileCheck::CheckTabsRecords(int fieldLine, const std::string& names)
{
    std::vector<std::string> columns;
    const auto parsed = Parse_kt(names, "\t");
    for (int i = 0; i < parsed->Count(); ++i)
        columns.push_back("\"" + Trim_kt((*parsed)[i]) + "\"");
    const std::vector<std::string> markers(columns.size(), "?");
    // The table, its columns and (for Modify) its primary key, as the load's insert needs them.
    if (!Prepared(ReplaceEscapes(TDataPump::InsertPrefix(Table_, Joined(columns), Modify_) + "(" +
                                 Joined(markers) + ")"),
                  fieldLine, false))
        return;
    const auto convert = Prepared(ReplaceEscapes(ConversionSelect(Table_, columns, markers)), fieldLine, false);
    if (!convert)
        return;
    for (const int line : RecordLines(fieldLine)) {
        const auto values = Parse_kt(Trim_kt(Lines_[line]), "\t");
        if (values->Count() != static_cast<int>(columns.size())) {
            Problem(line, "the record has " + std::to_string(values->Count()) + " values, the field line names " +
                              std::to_string(columns.size()) + ": the load skips it", true, true);
            continue;
        }
        TRow row;
        for (int i = 0; i < values->Count(); ++i)
            row.push_back(TFieldValue{false, TabsValue((*values)[i])});
        try {
            convert->SelectOne(row);
        } catch (const std::exception& error) {
            Problem(line, error.what(), true);
        }
    }
}

void TDataFileCheck::CheckExplicitRecords(int fieldLine, const std::string& fieldList)
{
    if (!Prepared(ReplaceEscapes("select " + fieldList + " from \"" + Table_ + "\""), fieldLine, false))
        return;
    for (const int line : RecordLines(fieldLine)) {
        const std::string record = Trim_kt(Lines_[line]);
        if (Prepared(ReplaceEscapes(TDataPump::InsertPrefix(Table_, fieldList, Modify_) + " (" + record + ") "), line,
                     true))
            CheckExplicitValues(line, fieldList, record);
    }
}

void TDataFileCheck::CheckExplicitValues(int line, const std::string& fieldList, const std::string& record)
{
    const std::vector<std::string> columns = SqlListItems(ReplaceEscapes(fieldList));
    const std::vector<std::string> values = SqlListItems(ReplaceEscapes(record));
    for (const std::string& value : values)
        if (!IsSqlConstant(value))
            return; // an expression might call a generator: prepared only
    const auto convert = Prepared(ConversionSelect(Table_, columns, values), line, true);
    try {
        if (convert)
            convert->SelectOne({});
    } catch (const std::exception& error) {
        Problem(line, error.what(), true);
    }
}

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
