#pragma once
// The items of an SQL list as an Explicit section writes its field list and
// records, and the constants among a record's values.

#include <string>
#include <vector>

#include "DBFields.h"

namespace datloader {

// The items of an SQL list split at its commas, each trimmed; commas inside
// quotes or parentheses do not split.
std::vector<std::string> SqlListItems(const std::string& list);
// A value written as a constant (a string, a number, NULL, TRUE or FALSE, a
// date, time or timestamp literal): one that can be converted by running it
// without any effect.
bool IsSqlConstant(const std::string& value);
// A constant as the value it stands for: a string without its quotes, NULL
// as Null, anything else as written.
TFieldValue ConstantValue(const std::string& constant);
// The column names of an SQL field list ("ID, "Name"" gives ID and Name).
std::vector<std::string> FieldListNames(const std::string& fieldList);

} // namespace datloader
