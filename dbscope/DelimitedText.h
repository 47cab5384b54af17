#pragma once
// Rows as delimited text: CSV by RFC 4180 (comma, CR LF) or tab-separated
// (tab, LF). A field is quoted when it holds the separator, a quote or a
// line break, its quotes doubled; NULL is an empty unquoted field and an
// empty text is "" in CSV.

#include <optional>
#include <string>
#include <vector>

enum class TDelimitedFormat { Csv, Tsv };

using TDelimitedValue = std::optional<std::string>; // nullopt: NULL

std::string DelimitedField(const TDelimitedValue& value, TDelimitedFormat format);
// The fields joined by the separator, with the format's line end.
std::string DelimitedLine(const std::vector<TDelimitedValue>& values, TDelimitedFormat format);
