#pragma once
// What the window was last told about a CSV file (its alias, table, columns
// and delimiter), remembered per file in the user's settings folder.

#include <optional>
#include <string>

#include "Csv_load.h"

namespace datloader {

// The choices last remembered for the file at `path`; none when there are none.
std::optional<TCsvOptions> RememberedCsvOptions(const std::string& path);
// Remembers the choices for the file at `path`; a settings file that cannot
// be written is let go (the load goes on without it).
void RememberCsvOptions(const std::string& path, const TCsvOptions& options);

} // namespace datloader
