/*
 * Streams a select to delimited text in chunks, so memory holds at most the rows of one chunk.
 * ExportSelect opens the cursor in its own transaction, writes the column names, then fetches,
 * writes and reports until the rows end or the callback declines.
 */
#include "TableExporter.h"

#include "IBDatabase.h"
#include "IBTransaction.h"

using gui::DelimitedLine;
using gui::TDelimitedFormat;
using gui::TDelimitedValue;

namespace {

constexpr int ExportChunk = 1000;

void WriteHeader(const TFbStatement& statement, TDelimitedFormat format, std::ostream& out)
{
    std::vector<TDelimitedValue> names;
    for (const TFbColumn& column : statement.Columns())
        names.emplace_back(column.Name);
    out << DelimitedLine(names, format);
}

void WriteRows(const std::vector<TRow>& rows, TDelimitedFormat format, std::ostream& out)
{
    std::vector<TDelimitedValue> values;
    for (const TRow& row : rows) {
        values.clear();
        // NULL is passed as nullopt, which keeps it distinct from an empty string until the line
        // is made.
        for (const TFieldValue& value : row)
            values.push_back(value.Null ? std::nullopt : TDelimitedValue(value.Data));
        out << DelimitedLine(values, format);
    }
}

} // namespace

bool ExportSelect(TIBDatabase& database, const std::string& sql, const std::vector<TFbParam>& params,
                  TDelimitedFormat format, std::ostream& out, const TExportProgress& progress)
{
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&database);
    transaction.SetReadOnly(true);
    transaction.SetDefaultAction(TTransactionAction::taRollback);
    // Must come before the statement is made, which needs the handle of a started transaction.
    transaction.StartTransaction();
    TFbStatement statement(database.CheckedHandle(), transaction.CheckedHandle(), sql);
    statement.OpenCursor(transaction.CheckedHandle(), params);
    // Written before the first fetch, so an empty result still gives its title line.
    WriteHeader(statement, format, out);
    std::vector<TRow> rows;
    std::uint64_t written = 0;
    for (bool more = true; more;) {
        rows.clear();
        more = statement.Fetch(ExportChunk, rows);
        WriteRows(rows, format, out);
        written += rows.size();
        // Asked after the last chunk too, so a refusal there also returns false. What was written
        // stays in the stream.
        if (!progress(written))
            return false;
    }
    return true;
}
