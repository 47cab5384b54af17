/*
 * Walks the script once, copying text into the current statement until the terminator in force
 * appears outside quotes and comments. Each finished piece is trimmed and then either stored or,
 * if it is a SET TERM, used to change the terminator. Comments are dropped, quoted text is kept
 * whole, and empty statements vanish.
 */
#include "sql_script.h"

#include <cctype>

namespace testsupport {
namespace {

std::string trim(const std::string& s)
{
    size_t first = 0, last = s.size();
    while (first < last && std::isspace(static_cast<unsigned char>(s[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(s[last - 1])))
        --last;
    return s.substr(first, last - first);
}

// The new terminator when `statement` is "SET TERM x", else empty.
std::string setTermArgument(const std::string& statement)
{
    std::string upper;
    for (char c : statement.substr(0, 8))
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "SET TERM")
        return {};
    return trim(statement.substr(8));
}

} // namespace

std::vector<std::string> splitSqlScript(const std::string& script)
{
    std::vector<std::string> statements;
    std::string terminator = ";";
    std::string current;
    auto finish = [&] {
        std::string statement = trim(current);
        current.clear();
        // After "SET TERM ^ ;" the terminator is "^", so semicolons inside a procedure body no
        // longer split it; the SET TERM itself is not returned.
        std::string newTerminator = setTermArgument(statement);
        if (!newTerminator.empty())
            terminator = newTerminator;
        else if (!statement.empty())
            statements.push_back(statement);
    };
    for (size_t i = 0; i < script.size();) {
        char c = script[i];
        if (c == '\'' || c == '"') {
            // A doubled quote needs no special case: 'it''s' is copied as 'it' followed by 's'.
            size_t end = script.find(c, i + 1);
            end = end == std::string::npos ? script.size() : end + 1;
            current += script.substr(i, end - i);
            i = end;
        } else if (script.compare(i, 2, "--") == 0) {
            // Stops on the newline, not after it, so the words around the comment stay apart.
            i = script.find('\n', i);
            i = i == std::string::npos ? script.size() : i;
        } else if (script.compare(i, 2, "/*") == 0) {
            size_t end = script.find("*/", i + 2);
            i = end == std::string::npos ? script.size() : end + 2;
        } else if (script.compare(i, terminator.size(), terminator) == 0) {
            finish();
            i += terminator.size();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may lack a terminator.
    finish();
    return statements;
}

} // namespace testsupport
