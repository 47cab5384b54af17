#include "SelectBuilder.h"

#include "FbClient.h"

using fbclient::QuoteName;

namespace {

const char* const kDatabaseKey = "RDB$DB_KEY";

std::string DirectionText(TSortDirection direction, TSortSpelling spelling)
{
    const bool descending = direction == TSortDirection::Descending;
    if (spelling == TSortSpelling::BlankAfterField)
        return descending ? " desc" : " ";
    return descending ? " desc " : "";
}

} // namespace

std::string TSelectBuilder::SelectSql() const
{
    const std::string table = QuoteName(Table);
    const std::string columns = WithDatabaseKey ? table + ".*, " + table + "." + kDatabaseKey : "*";
    return "select " + columns + FromAndWhere() + OrderClause() + RowsClause();
}

std::string TSelectBuilder::CountSql() const
{
    return "select count(*)" + FromAndWhere();
}

std::string TSelectBuilder::FromAndWhere() const
{
    std::string text = " from " + QuoteName(Table);
    if (!Condition.empty())
        text += " where (" + Condition + ")";
    return text;
}

std::string TSelectBuilder::OrderClause() const
{
    if (OrderFields.empty())
        return {};
    return " order by " + QuotedNameList(OrderFields) + DirectionText(Direction, Spelling);
}

std::string TSelectBuilder::RowsClause() const
{
    if (!Rows)
        return {};
    return " rows " + std::to_string(Rows->First) + " to " + std::to_string(Rows->Last);
}

std::string QuotedNameList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + QuoteName(name);
    return list;
}
