#include "SqlHighlighter.h"

#include "SqlKeywords.h"

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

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

int TSqlHighlighter::CloseRun(const QString& text, int start, int opener, const QString& closing, TState state,
                              const QTextCharFormat& format)
{
    const int end = text.indexOf(closing, start + opener);
    if (end < 0) {
        setFormat(start, static_cast<int>(text.size()) - start, format);
        setCurrentBlockState(state);
        return static_cast<int>(text.size());
    }
    const int after = end + static_cast<int>(closing.size());
    setFormat(start, after - start, format);
    return after;
}

void TSqlHighlighter::highlightBlock(const QString& text)
{
    setCurrentBlockState(Plain);
    int i = 0;
    switch (previousBlockState()) {
    case InComment: i = CloseRun(text, 0, 0, QStringLiteral("*/"), InComment, comment_); break;
    case InString: i = CloseRun(text, 0, 0, QStringLiteral("'"), InString, string_); break;
    case InQuotedName: i = CloseRun(text, 0, 0, QStringLiteral("\""), InQuotedName, quotedName_); break;
    default: break;
    }
    const int size = static_cast<int>(text.size());
    while (i < size) {
        const QChar c = text[i];
        if (text.mid(i, 2) == QLatin1String("--")) {
            setFormat(i, size - i, comment_);
            return;
        }
        if (text.mid(i, 2) == QLatin1String("/*"))
            i = CloseRun(text, i, 2, QStringLiteral("*/"), InComment, comment_);
        else if (c == QLatin1Char('\''))
            i = CloseRun(text, i, 1, QStringLiteral("'"), InString, string_);
        else if (c == QLatin1Char('"'))
            i = CloseRun(text, i, 1, QStringLiteral("\""), InQuotedName, quotedName_);
        else if (IsWordChar(c)) {
            int end = i;
            while (end < size && (IsWordChar(text[end]) || (c.isDigit() && text[end] == QLatin1Char('.'))))
                ++end;
            const QString word = text.mid(i, end - i);
            if (c.isDigit())
                setFormat(i, end - i, number_);
            else if (IsKeyword(word))
                setFormat(i, end - i, keyword_);
            i = end;
        } else
            ++i;
    }
}
