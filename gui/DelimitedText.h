#pragma once
// Rows as delimited text: CSV by RFC 4180 (comma) or tab-separated (tab),
// lines ended by CR LF. A field is quoted when it holds the separator, a
// quote or a line break, or is an empty text, its quotes doubled; NULL is
// an empty unquoted field, so the two stay apart. Bytes that are not valid
// UTF-8 are written as their Windows-1252 characters, as the grids show them.

#include <optional>
#include <string>
#include <vector>

namespace gui {

enum class TDelimitedFormat { Csv, Tsv };

using TDelimitedValue = std::optional<std::string>; // nullopt: NULL

std::string DelimitedField(const TDelimitedValue& value, TDelimitedFormat format);
// The fields joined by the separator, with the line end.
std::string DelimitedLine(const std::vector<TDelimitedValue>& values, TDelimitedFormat format);

} // namespace gui
