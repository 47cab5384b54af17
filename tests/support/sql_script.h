#pragma once
// Splits an isql-style script into statements: ";" ends a statement unless
// "SET TERM" chose another terminator; quotes and comments are respected.

#include <string>
#include <vector>

namespace testsupport {

std::vector<std::string> splitSqlScript(const std::string& script);

} // namespace testsupport
