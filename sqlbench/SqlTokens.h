#pragma once
// The SQL scanner's tokens over the editor's text (a QString).

#include "SqlScanner.h"

#include <QString>

#include <string_view>
#include <vector>

using TSqlToken = sqlscan::TToken;

// The text's UTF-16 units, as the scanner reads them.
std::u16string_view Utf16View(const QString& text);
// The tokens of text[begin, end), positioned in `text`.
std::vector<TSqlToken> SqlTokens(const QString& text, int begin, int end);
// Whether a character belongs to an unquoted name.
bool IsNameChar(QChar c);
// The name a Word (upper-cased) or QuotedName (quotes removed) stands for.
QString TokenName(const QString& text, const TSqlToken& token);
