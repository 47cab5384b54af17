#include "SelectBuilder.h"

#include "CatalogueTypes.h"
#include "FbClient.h"

#include <algorithm>
#include <stdexcept>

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

TSortDirection Reversed(TSortDirection direction)
{
    return direction == TSortDirection::Ascending ? TSortDirection::Descending : TSortDirection::Ascending;
}

// One field of a keyset bound, compared in the reading direction. Each
// comparison appends the values of its markers.
struct TBoundField {
    std::string Name; // quoted
    const TFieldValue& Value;
    bool Nullable;
    bool Ascending;
};

std::string Marked(const std::string& comparison, const TFieldValue& value, std::vector<TFbParam>& params)
{
    params.push_back({value});
    return comparison;
}

// The values that come after the bound's; none: no value does.
std::optional<std::string> Beyond(const TBoundField& f, std::vector<TFbParam>& params)
{
    if (f.Ascending)
        return f.Value.Null ? f.Name + " is not null" : Marked(f.Name + " > ?", f.Value, params);
    if (f.Value.Null)
        return std::nullopt;
    const std::string less = f.Name + " < ?";
    return Marked(f.Nullable ? "(" + less + " or " + f.Name + " is null)" : less, f.Value, params);
}

std::string Same(const TBoundField& f, std::vector<TFbParam>& params)
{
    return f.Value.Null ? f.Name + " is null" : Marked(f.Name + " = ?", f.Value, params);
}

// The bound's value and those after it; none: every value.
std::optional<std::string> FromBound(const TBoundField& f, std::vector<TFbParam>& params)
{
    if (f.Ascending)
        return f.Value.Null ? std::nullopt : std::optional(Marked(f.Name + " >= ?", f.Value, params));
    if (f.Value.Null)
        return f.Name + " is null";
    const std::string atMost = f.Name + " <= ?";
    return Marked(f.Nullable ? "(" + atMost + " or " + f.Name + " is null)" : atMost, f.Value, params);
}

// The rows after the bound in the order of fields from `i` on; none: no row.
std::optional<std::string> After(const std::vector<TBoundField>& fields, size_t i, std::vector<TFbParam>& params)
{
    std::optional<std::string> beyond = Beyond(fields[i], params);
    if (i + 1 == fields.size())
        return beyond;
    std::vector<TFbParam> tieParams;
    const std::string same = Same(fields[i], tieParams);
    const std::optional<std::string> rest = After(fields, i + 1, tieParams);
    if (!rest)
        return beyond;
    params.insert(params.end(), tieParams.begin(), tieParams.end());
    const std::string tie = "(" + same + " and " + *rest + ")";
    return beyond ? "(" + *beyond + " or " + tie + ")" : tie;
}

// The most digits of a NUMERIC or DECIMAL stored in 32 bits.
const int kDigitsIn32Bits = 9;

bool StartsWith(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

// Text compared byte by byte, as it sorts: the character set's own collation.
bool BinaryCollation(const TCatalogueType& type)
{
    return type.Collation.empty() || type.Collation == type.CharacterSet || type.Collation == "UCS_BASIC";
}

} // namespace

bool BoundsExactly(const TCatalogueType& Type)
{
    const std::string& text = Type.Text;
    if (text.find('[') != std::string::npos)
        return false; // arrays have no order
    for (const char* exact : {"SMALLINT", "INTEGER", "DATE", "TIME", "TIMESTAMP"})
        if (text == exact)
            return true;
    // Stored in 32 bits at most. An index on a 64-bit integer keeps an
    // inexact key: it puts the smallest value among the zeros, and joins
    // values beyond 2^53.
    if (StartsWith(text, "NUMERIC(") || StartsWith(text, "DECIMAL("))
        return Type.Precision <= kDigitsIn32Bits;
    return (StartsWith(text, "CHAR(") || StartsWith(text, "VARCHAR(")) && BinaryCollation(Type);
}

std::string TSelectBuilder::SelectSql() const
{
    std::vector<TFbParam> params;
    if (Keyset())
        return KeysetSql(params);
    return "select " + Columns() + FromAndWhere() + OrderClause() + RowsClause();
}

std::vector<TFbParam> TSelectBuilder::Params() const
{
    std::vector<TFbParam> params;
    if (Keyset())
        KeysetSql(params);
    return params;
}

std::string TSelectBuilder::CountSql() const
{
    return "select count(*)" + FromAndWhere();
}

std::string TSelectBuilder::Columns() const
{
    const std::string table = QuoteName(Table);
    return WithDatabaseKey ? table + ".*, " + table + "." + kDatabaseKey : "*";
}

std::string TSelectBuilder::FromAndWhere(const std::string& more) const
{
    std::string text = " from " + QuoteName(Table);
    if (!Condition.empty())
        text += " where (" + Condition + ")";
    if (!more.empty())
        text += (Condition.empty() ? " where (" : " and (") + more + ")";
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

// Backwards, the rows nearest the bound are read first and the outer select
// puts them back in the order.
std::string TSelectBuilder::KeysetSql(std::vector<TFbParam>& params) const
{
    const bool backwards = Bound && Bound->Before;
    const TSortDirection reading = backwards ? Reversed(Direction) : Direction;
    const std::string sql = "select " + Columns() + FromAndWhere(Bound ? BoundCondition(reading, params) : "") +
                            KeysetOrder(reading) + RowsClause();
    return backwards ? "select * from (" + sql + ")" + KeysetOrder(Direction) : sql;
}

std::string TSelectBuilder::KeysetOrder(TSortDirection direction) const
{
    std::string order;
    const char* suffix = direction == TSortDirection::Descending ? " desc" : "";
    for (const auto* names : {&OrderFields, &KeyFields})
        for (const std::string& name : *names)
            order += (order.empty() ? " order by " : ", ") + QuoteName(name) + suffix;
    return order;
}

std::string TSelectBuilder::BoundCondition(TSortDirection reading, std::vector<TFbParam>& params) const
{
    const bool ascending = reading == TSortDirection::Ascending;
    std::vector<TBoundField> fields;
    const size_t count = OrderFields.size() + KeyFields.size();
    if (Bound->Values.size() != count || count == 0)
        throw std::invalid_argument("A bound of " + std::to_string(Bound->Values.size()) + " values for " +
                                    std::to_string(count) + " order and key fields");
    for (const std::string& name : OrderFields) {
        const bool notNull = std::find(NotNullFields.begin(), NotNullFields.end(), name) != NotNullFields.end();
        fields.push_back({QuoteName(name), Bound->Values[fields.size()], !notNull, ascending});
    }
    for (const std::string& name : KeyFields)
        fields.push_back({QuoteName(name), Bound->Values[fields.size()], false, ascending});

    std::string condition;
    // The first field's own range lets an index on it bound the reading.
    if (fields.size() > 1)
        if (std::optional<std::string> from = FromBound(fields[0], params))
            condition = *from + " and ";
    const std::optional<std::string> after = After(fields, 0, params);
    return condition + (after ? *after : "1 = 0");
}

std::string QuotedNameList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + QuoteName(name);
    return list;
}
