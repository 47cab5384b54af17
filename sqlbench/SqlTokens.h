#pragma once
// SQL text read as tokens: names, quoted names, strings, comments and
// single other characters; blanks pass unread.

#include <QString>

#include <vector>

struct TSqlToken {
    enum class TKind { Word, QuotedName, String, Comment, Symbol };
    TKind Kind = TKind::Symbol;
    int Start = 0; // in the text read
    int End = 0;   // after the token's last character
    bool Open = false; // a string, quoted name or comment that the text ends inside
};

// The tokens of text[begin, end).
std::vector<TSqlToken> SqlTokens(const QString& text, int begin, int end);
// Whether a character belongs to an unquoted name.
bool IsNameChar(QChar c);
// The name a Word (upper-cased) or QuotedName (quotes removed) stands for.
QString TokenName(const QString& text, const TSqlToken& token);
