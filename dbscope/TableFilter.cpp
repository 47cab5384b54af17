#include "TableFilter.h"

#include "FbClient.h"

namespace {

bool IsText(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftMemo;
}

// The parameter is cast so that a value longer than the column is no error.
std::string Containing(const std::string& name)
{
    return fbclient::QuoteName(name) + " containing cast(? as varchar(4000))";
}

std::string Condition(const TFilterColumn& column)
{
    return IsText(column.Type) ? Containing(column.Name) : fbclient::QuoteName(column.Name) + " = ?";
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
        const bool chosen = column.empty() ? IsText(candidate.Type) : candidate.Name == column;
        if (!chosen || !Filterable(candidate.Type))
            continue;
        filter.Condition += (filter.Condition.empty() ? "" : " or ") + Condition(candidate);
        filter.Params.push_back(value);
    }
    // No column to search: no row matches.
    if (filter.Condition.empty())
        filter.Condition = "1 = 0";
    return filter;
}
