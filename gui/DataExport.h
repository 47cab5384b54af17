#pragma once
// The one way a result goes to a file: the select is read forward only, in a
// read-only transaction of its own or in that of the rows shown, and written as delimited text into a
// temporary file beside the target, which takes the target's place only once
// every row was written. A failure or a stop leaves the previous file as it was.

#include "DBFields.h"
#include "DelimitedText.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TIBDatabase;
class TIBTransaction;

namespace gui {

// Tab-separated text for a name ending in .tsv or .txt, CSV otherwise, in any case.
TDelimitedFormat ExportFormatFor(const QString& fileName);

// Told the rows written so far after every chunk; false stops the export.
using TExportProgress = std::function<bool(std::uint64_t rows)>;

struct TExportResult {
    std::uint64_t Rows = 0; // written, the title line not counted
    bool Complete = false;  // false: stopped by the progress, nothing saved
};

// Writes the column titles and every row of `sql` (its parameters `params`)
// to `fileName`, in the format its name asks for. Raises the server's error,
// or std::runtime_error "Cannot write <file>: <reason>" when the file cannot
// be written; either way the previous file stays.
TExportResult ExportSelect(TIBDatabase& database, const std::string& sql, const std::vector<TFieldValue>& params,
                           const QString& fileName, const TExportProgress& progress);
// The same, read in `transaction` (that of rows shown, which sees their own
// work not committed yet); the transaction stays open.
TExportResult ExportSelect(TIBDatabase& database, TIBTransaction& transaction, const std::string& sql,
                           const std::vector<TFieldValue>& params, const QString& fileName,
                           const TExportProgress& progress);

} // namespace gui
