#pragma once
// The condition of the browser's filter bar: a text column matches by
// CONTAINING (any case), in the connection's character set, so that a value
// the column's own set cannot hold simply matches nothing; a date, time or
// timestamp column by CONTAINING on its text ("1993-02"); a number or
// boolean column by equality with the typed value converted by the
// database; all columns means any text column. Values travel as statement
// parameters only.

#include "DBValues.h"

#include <string>
#include <vector>

struct TFilterColumn {
    std::string Name;
    TFieldType Type = TFieldType::ftUnknown;
    int Size = 0;         // characters of a text column
    bool RawText = false; // bytes in no character set (NONE, OCTETS): compared as they are
};

struct TTableFilter {
    std::string Condition; // empty: no filter
    std::vector<TFbParam> Params;

    // The parameters' values, in order.
    std::vector<TFieldValue> Values() const;
};

// Whether a column of this type can be chosen in the filter bar.
bool Filterable(TFieldType type);

// The filter for `text` on one column (`column` names one of `columns`) or,
// with an empty `column`, on all text columns. Empty text: no filter.
TTableFilter BuildTableFilter(const std::vector<TFilterColumn>& columns, const std::string& column,
                              const std::string& text);
