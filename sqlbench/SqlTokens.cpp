/*
 * Lets the SQL scanner read the editor's text through a view of its own UTF-16 units, and turns
 * scanned positions and names back into the editor's terms.
 */
#include "SqlTokens.h"

std::u16string_view Utf16View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

std::vector<TSqlToken> SqlTokens(const QString& text, int begin, int end)
{
    std::vector<TSqlToken> tokens = sqlscan::Scan(Utf16View(text).substr(begin, end - begin)).Tokens;
    for (TSqlToken& token : tokens) {
        // The scanner counts from the substring's start: with begin 10, a token found at 3 lies at
        // 13.
        token.Start += begin;
        token.End += begin;
    }
    return tokens;
}

bool IsNameChar(QChar c)
{
    return sqlscan::IsNameUnit(c.unicode());
}

QString TokenName(const QString& text, const TSqlToken& token)
{
    const std::u16string name = sqlscan::TokenName(Utf16View(text), token);
    return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
}
