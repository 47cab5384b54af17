/*
 * Builds a condition with one "?" for each searched column, and the parameters in the same order.
 * BuildTableFilter chooses the columns, Condition the comparison and SearchedText the cast that
 * the type needs. The typed text goes only into the parameters, and column names pass through
 * QuoteName.
 */
#include "TableFilter.h"

#include "FbClient.h"

#include <algorithm>

namespace {

bool IsText(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo;
}

bool IsDateOrTime(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

// The column as text in the connection's character set.
std::string SearchedText(const TFilterColumn& column)
{
    const std::string name = fbclient::QuoteName(column.Name);
    if (IsDateOrTime(column.Type))
        return "cast(" + name + " as varchar(32))";
    // A size of 0 would give varchar(0), so the length is at least 1.
    if (column.Type == TFieldType::ftString && !column.RawText)
        return "cast(" + name + " as varchar(" + std::to_string(std::max(column.Size, 1)) + ") character set utf8)";
    return name;
}

// The parameter is cast so that a value longer than the column is no error.
std::string Condition(const TFilterColumn& column)
{
    if (IsText(column.Type) || IsDateOrTime(column.Type))
        return SearchedText(column) + " containing cast(? as varchar(4000))";
    return fbclient::QuoteName(column.Name) + " = ?";
}

} // namespace

std::vector<TFieldValue> TTableFilter::Values() const
{
    std::vector<TFieldValue> values;
    for (const TFbParam& param : Params)
        values.push_back(param.Value);
    return values;
}

bool Filterable(TFieldType type)
{
    return type != TFieldType::ftBlob && type != TFieldType::ftUnknown;
}

TTableFilter BuildTableFilter(const std::vector<TFilterColumn>& columns, const std::string& column,
                              const std::string& text)
{
    TTableFilter filter;
    if (text.empty())
        return filter;
    const TFbParam value{TFieldValue{false, text}};
    for (const TFilterColumn& candidate : columns) {
        // Without a chosen column only text columns take part; a named one must match exactly and
        // be filterable.
        const bool chosen = column.empty() ? IsText(candidate.Type) : candidate.Name == column;
        if (!chosen || !Filterable(candidate.Type))
            continue;
        // Two text columns give two conditions joined by " or ", and the same value is added
        // twice, once for each "?".
        filter.Condition += (filter.Condition.empty() ? "" : " or ") + Condition(candidate);
        filter.Params.push_back(value);
    }
    // No column to search: no row matches.
    if (filter.Condition.empty())
        filter.Condition = "1 = 0";
    // An empty condition means no filter, hence the "1 = 0" above, which needs no parameter.
    return filter;
}
