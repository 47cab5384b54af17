#pragma once
// Writing a name into SQL text: double quotes only where the name needs them.

#include <string>

// The name as SQL text: bare when it is an upper-case regular identifier
// that the parser does not take as a keyword, quoted otherwise (a double
// quote inside doubled). The keyword test is the client library's own.
std::string SqlIdentifier(const std::string& name);

// The name an identifier written in SQL stands for: a quoted one without
// its quotes (a doubled quote made single), a bare one in capitals.
std::string IdentifierName(const std::string& written);
