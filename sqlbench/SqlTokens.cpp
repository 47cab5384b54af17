#include "SqlTokens.h"

namespace {

// Where a run that `opener` opened at `i` closes with `closing`; `end` when it does not.
int RunEnd(const QString& text, int i, int opener, const QString& closing, int end, bool& open)
{
    const int found = static_cast<int>(text.indexOf(closing, i + opener));
    open = found < 0 || found + closing.size() > end;
    return open ? end : found + static_cast<int>(closing.size());
}

// Where a quoted run that opens at `i` closes (a doubled quote inside it is
// one quote character); `end` when it does not.
int QuoteEnd(const QString& text, int i, int end, bool& open)
{
    const QChar quote = text[i];
    for (int from = i + 1;;) {
        const int found = static_cast<int>(text.indexOf(quote, from));
        open = found < 0 || found >= end;
        if (open)
            return end;
        if (found + 1 < end && text[found + 1] == quote)
            from = found + 2;
        else
            return found + 1;
    }
}

} // namespace

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

std::vector<TSqlToken> SqlTokens(const QString& text, int begin, int end)
{
    using TKind = TSqlToken::TKind;
    std::vector<TSqlToken> tokens;
    int i = begin;
    while (i < end) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        TSqlToken token;
        token.Start = i;
        const QStringView two = QStringView(text).mid(i, std::min(2, end - i));
        if (two == QLatin1String("--")) {
            token.Kind = TKind::Comment;
            i = RunEnd(text, i, 2, QStringLiteral("\n"), end, token.Open);
        } else if (two == QLatin1String("/*")) {
            token.Kind = TKind::Comment;
            i = RunEnd(text, i, 2, QStringLiteral("*/"), end, token.Open);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            token.Kind = c == QLatin1Char('"') ? TKind::QuotedName : TKind::String;
            i = QuoteEnd(text, i, end, token.Open);
        } else if (IsNameChar(c)) {
            token.Kind = TKind::Word;
            while (i < end && IsNameChar(text[i]))
                ++i;
        } else
            ++i;
        token.End = i;
        tokens.push_back(token);
    }
    return tokens;
}

QString TokenName(const QString& text, const TSqlToken& token)
{
    const QString raw = text.mid(token.Start, token.End - token.Start);
    if (token.Kind == TSqlToken::TKind::Word)
        return raw.toUpper();
    QString name = raw.mid(1, raw.size() - (token.Open ? 1 : 2));
    return name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}
