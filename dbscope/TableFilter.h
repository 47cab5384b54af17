#pragma once
// The condition of the browser's filter bar: a text column matches by
// CONTAINING (any case), a number, date, time or boolean column by equality
// with the typed value converted by the database; all columns means any
// text column. Values travel as statement parameters only.

#include "DBValues.h"

#include <string>
#include <vector>

struct TFilterColumn {
    std::string Name;
    TFieldType Type = TFieldType::ftUnknown;
};

struct TTableFilter {
    std::string Condition; // empty: no filter
    std::vector<TFbParam> Params;

    // " where (...)" or nothing.
    std::string WhereClause() const { return Condition.empty() ? std::string() : " where (" + Condition + ")"; }
};

// Whether a column of this type can be chosen in the filter bar.
bool Filterable(TFieldType type);

// The filter for `text` on one column (`column` names one of `columns`) or,
// with an empty `column`, on all text columns. Empty text: no filter.
TTableFilter BuildTableFilter(const std::vector<TFilterColumn>& columns, const std::string& column,
                              const std::string& text);
