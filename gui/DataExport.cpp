/*
 * Copies a select's rows to a delimited text file chunk by chunk. The shorter ExportSelect sets up
 * a read-only transaction and hands over to the longer one, which writes the titles and then loops
 * over fetching, writing and reporting progress. The file is committed only after the last chunk.
 */
#include "DataExport.h"

#include "IBForwardQuery.h"
#include "IBTransaction.h"
#include "ReplacingFile.h"

namespace gui {

namespace {

constexpr int ChunkRows = 1000;

std::string RowsText(const std::vector<TRow>& rows, TDelimitedFormat format)
{
    std::string text;
    std::vector<TDelimitedValue> fields;
    for (const TRow& row : rows) {
        fields.clear();
        // NULL becomes nullopt and so stays apart from an empty text: the values 1, NULL and empty
        // give 1,,"" in CSV.
        for (const TFieldValue& value : row)
            fields.push_back(value.Null ? std::nullopt : TDelimitedValue(value.Data));
        text += DelimitedLine(fields, format);
    }
    return text;
}

} // namespace

TDelimitedFormat ExportFormatFor(const QString& fileName)
{
    // Only the ending counts: "a.TXT" gives Tsv, "a.txt.csv" gives Csv.
    for (const char* ending : {".tsv", ".txt"})
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return TDelimitedFormat::Tsv;
    return TDelimitedFormat::Csv;
}

TExportResult ExportSelect(TIBDatabase& database, const std::string& sql, const std::vector<TFieldValue>& params,
                           const QString& fileName, const TExportProgress& progress)
{
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&database);
    transaction.SetReadOnly(true);
    const TExportResult result = ExportSelect(database, transaction, sql, params, fileName, progress);
    // Also reached when the progress stopped the export, so the reading transaction is ended then
    // too.
    if (transaction.InTransaction())
        transaction.Commit();
    return result;
}

TExportResult ExportSelect(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql,
                           const std::vector<TFieldValue>& params, const QString& fileName,
                           const TExportProgress& progress)
{
    const TDelimitedFormat format = ExportFormatFor(fileName);
    TIBForwardQuery reader(database, transaction, sql, params);
    TReplacingFile file(fileName.toStdString());
    const std::vector<std::string> names = reader.ColumnNames();
    file.Write(DelimitedLine(std::vector<TDelimitedValue>(names.begin(), names.end()), format));
    TExportResult result;
    std::vector<TRow> rows;
    for (bool more = true; more;) {
        more = reader.Fetch(ChunkRows, rows);
        file.Write(RowsText(rows, format));
        result.Rows += rows.size();
        // Asked after the last chunk as well, so returning false there still discards the file.
        if (progress && !progress(result.Rows))
            return result; // the temporary file goes with `file`
    }
    file.Commit();
    result.Complete = true;
    return result;
}

} // namespace gui
