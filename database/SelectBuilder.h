#pragma once
// The text of a select over one table: its columns, an optional condition,
// an order and an optional window of rows; and the matching count.

#include "DBValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TSortDirection { Ascending, Descending };

// How the direction follows the last sort field:
// DescBetweenBlanks: nothing when ascending, " desc " when descending;
// BlankAfterField:   " " when ascending, " desc" when descending.
enum class TSortSpelling { DescBetweenBlanks, BlankAfterField };

// Rows First to Last of the ordered result, counted from 1.
struct TRowWindow {
    std::uint64_t First = 1;
    std::uint64_t Last = 1;
};

// A row of the order that the rows read come after (or before): the values
// of its order fields, then of its key fields.
struct TOrderBound {
    // The rows before it, read backwards and delivered in the order;
    // else the rows after it.
    bool Before = false;
    std::vector<TFieldValue> Values;
};

struct TCatalogueType;

// Whether a column of this type can take part in a bound: its comparisons
// agree exactly with the order the engine sorts it in (no collation that
// ignores case or accents: the sort still separates what "=" joins), and its
// value, read as text, is converted by the server back into the very value
// stored, as a parameter of the column's own type (no binary floating point,
// whose shortest text lands beside it), and an index orders it exactly (no
// 64-bit integer). Other orders are read by position.
bool BoundsExactly(const TCatalogueType& Type);

struct TSelectBuilder {
    std::string Table;
    // With the database key after all columns, for tables without a primary key.
    bool WithDatabaseKey = false;
    // Without "where"; empty: all rows. It is written in parentheses.
    std::string Condition;
    std::vector<std::string> OrderFields;
    TSortDirection Direction = TSortDirection::Ascending;
    TSortSpelling Spelling = TSortSpelling::DescBetweenBlanks;
    std::optional<TRowWindow> Rows;

    // Keyset reading: a unique key (never null) that follows the order
    // fields and breaks their ties; then every field takes the direction.
    std::vector<std::string> KeyFields;
    // Order fields declared not null; the others may hold nulls, which
    // come first in ascending order.
    std::vector<std::string> NotNullFields;
    // Needs KeyFields or OrderFields: one value for each of them.
    std::optional<TOrderBound> Bound;

    std::string SelectSql() const;
    // The values for the select's "?" markers, in their order.
    std::vector<TFbParam> Params() const;
    // The number of rows the condition lets through (order and window aside).
    std::string CountSql() const;

private:
    bool Keyset() const { return !KeyFields.empty() || Bound.has_value(); }
    std::string Columns() const;
    std::string FromAndWhere(const std::string& more = {}) const;
    std::string OrderClause() const;
    std::string RowsClause() const;
    std::string KeysetSql(std::vector<TFbParam>& params) const;
    std::string KeysetOrder(TSortDirection direction) const;
    std::string BoundCondition(TSortDirection reading, std::vector<TFbParam>& params) const;
};

// The names quoted, separated by ", ".
std::string QuotedNameList(const std::vector<std::string>& names);
