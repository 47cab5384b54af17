#pragma once
// The text of a select over one table: its columns, an optional condition,
// an order and an optional window of rows; and the matching count.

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

    std::string SelectSql() const;
    // The number of rows the condition lets through (order and window aside).
    std::string CountSql() const;

private:
    std::string FromAndWhere() const;
    std::string OrderClause() const;
    std::string RowsClause() const;
};

// The names quoted, separated by ", ".
std::string QuotedNameList(const std::vector<std::string>& names);
