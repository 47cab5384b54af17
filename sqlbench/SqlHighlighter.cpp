/*
 * Colours one line at a time from the tokens of the SQL scanner. Qt calls highlightBlock for a
 * line; the scan starts in the state the line before ended in and leaves its own end state for the
 * next. Symbols, and words that are not keywords, keep the editor's normal format.
 */
#include "SqlHighlighter.h"

#include "SqlKeywords.h"
#include "SqlTokens.h"

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    keyword_.setForeground(QColor(0x00, 0x33, 0x99));
    keyword_.setFontWeight(QFont::Bold);
    string_.setForeground(QColor(0x0a, 0x7a, 0x2a));
    quotedName_.setForeground(QColor(0x8a, 0x4b, 0x00));
    number_.setForeground(QColor(0xa0, 0x10, 0x70));
    comment_.setForeground(QColor(0x80, 0x80, 0x80));
    comment_.setFontItalic(true);
}

bool TSqlHighlighter::IsKeyword(const QString& word)
{
    return IsSqlKeyword(word);
}

void TSqlHighlighter::highlightBlock(const QString& text)
{
    using sqlscan::TKind;
    const sqlscan::TScan scan = sqlscan::Scan(Utf16View(text), sqlscan::TState::Decoded(previousBlockState()));
    for (const TSqlToken& token : scan.Tokens) {
        const int length = token.End - token.Start;
        switch (token.Kind) {
        case TKind::Word:
            if (IsKeyword(text.mid(token.Start, length)))
                setFormat(token.Start, length, keyword_);
            break;
        case TKind::Number: setFormat(token.Start, length, number_); break;
        case TKind::String: setFormat(token.Start, length, string_); break;
        case TKind::QuotedName: setFormat(token.Start, length, quotedName_); break;
        case TKind::Comment: setFormat(token.Start, length, comment_); break;
        case TKind::Symbol: break;
        }
    }
    setCurrentBlockState(scan.End.Encoded());
}
