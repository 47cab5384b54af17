/*
 * Splits SQL lists and reads constants by their text alone, without a database. SqlListItems does
 * the splitting, and FieldListNames puts its items through IdentifierName. IsSqlConstant and
 * ConstantValue belong together: ask the first before using the second, which does not check its
 * input and passes on what it does not recognise as written.
 */
#include "Sql_values.h"

#include <regex>

#include "SqlIdentifier.h"
#include "ktCommon.h"

namespace datloader {

std::vector<std::string> SqlListItems(const std::string& list)
{
    std::vector<std::string> items;
    std::string item;
    char quote = 0;
    int depth = 0;
    for (const char c : list) {
        if (quote != 0)
            quote = c == quote ? 0 : quote; // a doubled quote closes and opens again
        else if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(' || c == ')')
            depth += c == '(' ? 1 : -1;
        else if (c == ',' && depth == 0) {
            items.push_back(Trim_kt(item));
            item.clear();
            continue;
        }
        item += c;
    }
    // Added even when empty, so an empty list gives one empty item and "a," gives two items.
    items.push_back(Trim_kt(item));
    return items;
}

bool IsSqlConstant(const std::string& value)
{
    static const std::regex constant(R"((null|true|false|[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?|)"
                                     R"(((date|time|timestamp)\s*)?'([^']|'')*'))",
                                     std::regex::icase | std::regex::optimize);
    // Matches the whole value, so 12 passes and 1+1 does not.
    return std::regex_match(value, constant);
}

TFieldValue ConstantValue(const std::string& constant)
{
    static const std::regex quoted(R"(((date|time|timestamp)\s*)?'(([^']|'')*)')", std::regex::icase);
    std::smatch match;
    if (std::regex_match(constant, match, quoted)) {
        // Group 3 is the text between the quotes, so TIME '10:30' gives 10:30.
        std::string text = match[3];
        // Goes on one past the quote it kept, so a''''b becomes a''b.
        for (size_t at = text.find("''"); at != std::string::npos; at = text.find("''", at + 1))
            text.erase(at, 1);
        return TFieldValue{false, text};
    }
    if (SameText_kt(constant, "null"))
        return TFieldValue{};
    return TFieldValue{false, constant};
}

std::vector<std::string> FieldListNames(const std::string& fieldList)
{
    std::vector<std::string> names;
    for (const std::string& item : SqlListItems(fieldList))
        names.push_back(IdentifierName(item));
    return names;
}

} // namespace datloader
