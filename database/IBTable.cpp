/*
 * Presents one table as an editable data set by generating its SQL. Opening reads the primary key
 * columns first, since the select, its default order and the later row conditions depend on them.
 * A table without a primary key is addressed by the database key, an extra value at the end of
 * each row. Edits and deletes find the row by its old key values, and a post takes back the row as
 * the server stored it.
 */
#include "IBTable.h"

#include "ConversionSelect.h"
#include "DBErrors.h"
#include "FbStatement.h"
#include "IBDatabase.h"
#include "IBTransaction.h"
#include "SelectBuilder.h"

using fbclient::QuoteName;

namespace {

// Ordered by position, so a key of several columns keeps its declared order, which is also the
// default sort order.
const char* const kPrimaryKeySql =
    "select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c"
    " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"
    " where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
    " order by s.RDB$FIELD_POSITION";

const char* const kDatabaseKey = "RDB$DB_KEY";

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty parts are dropped: "A; B;" gives "A" and "B". There the last pass starts at 5, the size of
// the text, finds an empty part and ends the loop with start at 6.
std::vector<std::string> SplitFieldNames(const std::string& names)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos)
            end = names.size();
        std::string name = Trimmed(names.substr(start, end - start));
        if (!name.empty())
            result.push_back(name);
        start = end + 1;
    }
    return result;
}

// Whether a post writes column `i`: set in a new row, different in an edited one.
bool Changed(const TRow& oldRow, const TRow& newRow, int i)
{
    return oldRow.empty() ? !newRow[i].Null : !(newRow[i] == oldRow[i]);
}

} // namespace

TIBTable::~TIBTable() = default;

void TIBTable::SetTableName(const std::string& name)
{
    if (name == FTableName)
        return;
    CheckInactive();
    FTableName = name;
    // The old order names columns of the previous table.
    FIndexFieldNames.clear();
}

void TIBTable::SetIndexFieldNames(const std::string& names)
{
    if (names == FIndexFieldNames)
        return;
    if (!Active()) {
        FIndexFieldNames = names;
        return;
    }
    CheckBrowseMode();
    Close();
    // Set between Close and Open, because SelectSQL builds the order from it.
    FIndexFieldNames = names;
    Open();
}

std::vector<std::string> TIBTable::GetTableNames()
{
    if (!Database())
        throw EDatabaseError("Database not assigned");
    return Database()->GetTableNames();
}

std::vector<std::string> TIBTable::ReadPrimaryKey()
{
    std::vector<TFbParam> params{TFbParam{TFieldValue{false, FTableName}}};
    std::vector<TRow> rows =
        SelectAll(Database()->CheckedHandle(), Transaction()->CheckedHandle(), kPrimaryKeySql, params);
    std::vector<std::string> names;
    for (const TRow& row : rows)
        names.push_back(row.at(0).Data);
    return names;
}

std::vector<TDataSet::TFieldDef> TIBTable::InternalOpen()
{
    if (FTableName.empty())
        throw EDatabaseError("Table name is missing");
    PrepareConnection();
    // Needs the connection and transaction prepared above, and must come before the base class
    // opens: SelectSQL asks for the database key only when FKeyFields is empty.
    FKeyFields = ReadPrimaryKey();
    std::vector<TFieldDef> defs = TIBCustomDataSet::InternalOpen();
    if (FKeyFields.empty())
        defs.pop_back(); // the database key travels hidden at the end of each row
    return defs;
}

std::string TIBTable::SelectSQL()
{
    TSelectBuilder select;
    select.Table = FTableName;
    select.WithDatabaseKey = FKeyFields.empty();
    select.Condition = FFilter;
    select.OrderFields = SplitFieldNames(FIndexFieldNames);
    if (select.OrderFields.empty())
        select.OrderFields = FKeyFields;
    return select.SelectSql();
}

// Lists the columns in field order, with the database key last where it is used, so the returned
// values have the layout of a fetched row and can replace it in InternalPost.
std::string TIBTable::ReturningClause() const
{
    std::vector<std::string> fields = FieldNames();
    std::string clause = " returning " + QuotedNameList(fields);
    if (FKeyFields.empty())
        clause += std::string(", ") + kDatabaseKey;
    return clause;
}

// Builds the condition that finds one row and appends its values to `params`, so values for
// earlier markers must already be there. Key columns A = 1 and B null give "A = ? and B is null",
// names quoted, and push only the 1.
std::string TIBTable::KeyCondition(const TRow& row, std::vector<TFbParam>& params) const
{
    if (FKeyFields.empty()) {
        // The hidden key sits just past the visible fields: with three fields, at index 3.
        params.push_back(TFbParam{row.at(FieldCount()), true});
        return kDatabaseKey + std::string(" = ?");
    }
    std::string condition;
    for (const std::string& key : FKeyFields) {
        const TFieldValue& value = row.at(FieldByName(key).Index());
        condition += (condition.empty() ? "" : " and ") + QuoteName(key);
        // In SQL "= NULL" is never true, so a null needs its own test and takes no marker.
        if (value.Null) {
            condition += " is null";
        } else {
            condition += " = ?";
            params.push_back(TFbParam{value});
        }
    }
    return condition;
}

// An empty `oldRow` means an insert, otherwise an update. Changing (1, a, 5) to (1, b, 5) with the
// first column as key sets only the second column and sends the values b, 1. A null in a new row
// is left out of the insert, so the column's default can apply.
void TIBTable::InternalPost(const TRow& oldRow, TRow& newRow)
{
    std::vector<TFbParam> params;
    std::vector<std::string> columns;
    for (int i = 0; i < FieldCount(); ++i) {
        if (!Changed(oldRow, newRow, i))
            continue;
        columns.push_back(QuoteName(Fields(i).FieldName()));
        params.push_back(TFbParam{newRow[i]});
    }
    std::string table = QuoteName(FTableName);
    std::string sql;
    if (oldRow.empty()) {
        if (columns.empty()) {
            sql = "insert into " + table + " default values";
        } else {
            std::string marks;
            for (size_t i = 0; i < columns.size(); ++i)
                marks += i ? ", ?" : "?";
            sql = "insert into " + table + " (";
            for (size_t i = 0; i < columns.size(); ++i)
                sql += (i ? ", " : "") + columns[i];
            sql += ") values (" + marks + ")";
        }
    } else {
        // Nothing differs, so no statement is sent and `newRow` stays as it is.
        if (columns.empty())
            return;
        sql = "update " + table + " set ";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + columns[i] + " = ?";
        // Taken from the old row, so an edited key column still finds the stored row. The key
        // values land after the set values, matching the order of the markers.
        sql += " where " + KeyCondition(oldRow, params);
    }
    sql += ReturningClause();
    TRow stored;
    std::uint64_t affected = 0;
    try {
        affected = ExecuteWithParams(sql, params, &stored);
    } catch (const EIBInterBaseError& error) {
        // Errors that this test turns down pass on unchanged; only for the others are the values
        // tried one by one.
        if (!IsUnnamedValueFault(error.what()))
            throw;
        throw NamedValueError(error, FTableName, RefusedColumn(oldRow, newRow));
    }
    if (affected == 0)
        throw EDatabaseError("Record not found or changed by another user");
    // Replaced only after success, so a failed post keeps the entered values. The stored row can
    // differ from them, for example through defaults or triggers.
    newRow = std::move(stored);
}

// The column whose new value the server refuses, found by converting each
// changed value to its column's type on its own: empty when none fails alone.
std::string TIBTable::RefusedColumn(const TRow& oldRow, const TRow& newRow)
{
    std::vector<TConversionColumn> columns;
    TRow values;
    // Uses the same test as InternalPost, so the values tried are the ones that were sent.
    for (int i = 0; i < FieldCount(); ++i) {
        if (!Changed(oldRow, newRow, i))
            continue;
        columns.push_back({Fields(i).FieldName(), {}});
        values.push_back(newRow[i]);
    }
    // The leading :: selects the free function; without it the name would mean this member.
    return ::RefusedColumn(*Database(), *Transaction(), FTableName, columns, values);
}

void TIBTable::InternalDelete(const TRow& row)
{
    std::vector<TFbParam> params;
    std::string sql = "delete from " + QuoteName(FTableName) + " where " + KeyCondition(row, params);
    if (ExecuteWithParams(sql, params) == 0)
        throw EDatabaseError("Record not found or changed by another user");
}
