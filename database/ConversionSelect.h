#pragma once
// Values converted to the types of a table's columns as an insert would
// convert them, without writing: a select of casts. And the column whose
// value the server refuses, named in its message.

#include "DBErrors.h"
#include "DBFields.h"

#include <string>
#include <vector>

class TIBDatabase;
class TIBTransaction;

struct TConversionColumn {
    std::string Name;
    // A domain of the user's whose NOT NULL and CHECK the value must pass
    // as well; empty: the column's type alone.
    std::string Domain;
};

// The columns by name, each converted to its own type.
std::vector<TConversionColumn> OwnTypes(const std::vector<std::string>& columns);

// "select cast(V1 as type of column "T"."C1"), ... from RDB$DATABASE", a
// domain's cast where one is named; each value is SQL text ("?" for a
// parameter). Every name is quoted.
std::string ConversionSelect(const std::string& table, const std::vector<TConversionColumn>& columns,
                             const std::vector<std::string>& values);
std::string ConversionSelect(const std::string& table, const std::vector<std::string>& columns,
                             const std::vector<std::string>& values);

// Whether the message tells of a value the server cannot take for a column
// without naming the column (conversion, length, a domain's cast).
bool IsUnnamedValueFault(const std::string& message);

// The first of `columns` (with `values`, one each) whose value alone does
// not convert to the column's type (or pass its domain); empty when none
// fails alone. Runs in `transaction`.
std::string RefusedColumn(TIBDatabase& database, TIBTransaction& transaction, const std::string& table,
                          const std::vector<TConversionColumn>& columns, const TRow& values);

// The error with the column named: "C: " before the line of the fault, or
// for a domain's cast the line as an insert gives it ("validation error for
// column "T"."C", value ...").
EIBInterBaseError NamedValueError(const EIBInterBaseError& error, const std::string& table,
                                  const std::string& column);
