/*
 * Formats counts with English grouping whatever the user's locale; exactly 1 takes the singular,
 * so 0 is plural.
 */
#include "CountText.h"

#include <QLocale>

namespace gui {

QString CountText(std::uint64_t n)
{
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(n));
}

QString Plural(std::uint64_t n, const char* one, const char* many)
{
    return CountText(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace gui
