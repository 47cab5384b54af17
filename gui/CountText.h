#pragma once
// Counts as the windows write them: "1 row", "1,000 rows".

#include <QString>

#include <cstdint>

namespace gui {

// The number with thousands separators: "1,000".
QString CountText(std::uint64_t n);
// "1 " + one, or the number and many: Plural(1000, "row", "rows") is "1,000 rows".
QString Plural(std::uint64_t n, const char* one, const char* many);

} // namespace gui
