#pragma once
// Writes the rows of a select to a stream as delimited text while they are
// read, in a read-only transaction of its own, keeping no rows: a header
// line of the column names, then one line per row (NULL as an empty field).

#include "DelimitedText.h"
#include "FbStatement.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

class TIBDatabase;

// Told the rows written so far after every chunk; false stops the export.
using TExportProgress = std::function<bool(std::uint64_t rows)>;

// True when the select was read to its end, false when the progress stopped it.
bool ExportSelect(TIBDatabase& database, const std::string& sql, const std::vector<TFbParam>& params,
                  gui::TDelimitedFormat format, std::ostream& out, const TExportProgress& progress);
