#include "SqlScript.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The end of the blanks and comments that start at `i`.
int SkipBlanksAndComments(const QString& s, int i)
{
    while (i < s.size()) {
        if (s[i].isSpace())
            ++i;
        else if (QStringView(s).mid(i, 2) == u"--") {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? s.size() : end + 1;
        } else if (QStringView(s).mid(i, 2) == u"/*") {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? s.size() : end + 2;
        } else
            break;
    }
    return i;
}

// The closing delimiter of q'<open>...<close>': the partner of a bracket,
// else the same character.
QChar ClosingDelimiter(QChar open)
{
    static const QString opening = QStringLiteral("([{<"), closing = QStringLiteral(")]}>");
    const qsizetype bracket = opening.indexOf(open);
    return bracket < 0 ? open : closing[bracket];
}

// Whether an alternative quote q'<d>...<d>' starts at `i`: a q of its own,
// not the end of a longer name.
bool AlternativeQuoteAt(const QString& s, int i)
{
    if (i + 2 >= s.size() || s[i].toLower() != QLatin1Char('q') || s[i + 1] != QLatin1Char('\''))
        return false;
    const QChar before = i > 0 ? s[i - 1] : QChar(' ');
    return !(before.isLetterOrNumber() || before == QLatin1Char('_') || before == QLatin1Char('$'));
}

// The position after the alternative quote that starts at `i`, or the script's end.
int AlternativeQuoteEnd(const QString& s, int i)
{
    const QString close = QString(ClosingDelimiter(s[i + 2])) + QLatin1Char('\'');
    const int end = static_cast<int>(s.indexOf(close, i + 3));
    return end < 0 ? static_cast<int>(s.size()) : end + 2;
}

// Where the statement starting at `i` ends: the position of the terminator,
// or the script's end.
int StatementEnd(const QString& s, int i, const QString& terminator)
{
    while (i < s.size()) {
        const QChar c = s[i];
        if (AlternativeQuoteAt(s, i))
            i = AlternativeQuoteEnd(s, i);
        else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = s.indexOf(c, i + 1); // a doubled quote reads as two quoted runs
            i = end < 0 ? s.size() : end + 1;
        } else if (QStringView(s).mid(i, 2) == u"--" || QStringView(s).mid(i, 2) == u"/*")
            i = SkipBlanksAndComments(s, i);
        else if (QStringView(s).mid(i, terminator.size()).compare(terminator, Qt::CaseInsensitive) == 0)
            return i;
        else
            ++i;
    }
    return i;
}

bool IsIsqlCommand(const QStringList& words)
{
    static const QStringList commands{"SHOW", "INPUT", "OUTPUT", "QUIT", "EXIT", "HELP", "EDIT",
                                      "SHELL", "BLOBDUMP", "BLOBVIEW", "ADD", "COPY", "CONNECT"};
    static const QStringList sqlSets{"GENERATOR", "STATISTICS", "TRANSACTION"};
    if (words.isEmpty())
        return false;
    if (commands.contains(words[0]))
        return true;
    return words[0] == QLatin1String("SET") && !(words.size() > 1 && sqlSets.contains(words[1]));
}

TScriptStatement Classify(TScriptStatement statement)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const auto match = setTerm.match(statement.Text); match.hasMatch()) {
        statement.Kind = TScriptStatement::TKind::SetTerm;
        statement.Command = match.captured(1);
        return statement;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = statement.Text.toUpper().split(blanks, Qt::SkipEmptyParts);
    if (IsIsqlCommand(words)) {
        statement.Kind = TScriptStatement::TKind::IsqlCommand;
        statement.Command = words.mid(0, 2).join(QLatin1Char(' '));
    }
    return statement;
}

} // namespace

std::vector<TScriptStatement> SplitScript(const QString& script)
{
    std::vector<TScriptStatement> statements;
    QString terminator = QStringLiteral(";");
    int i = 0;
    for (;;) {
        const int start = SkipBlanksAndComments(script, i);
        if (start >= script.size())
            break;
        const int end = StatementEnd(script, start, terminator);
        TScriptStatement statement;
        statement.Text = script.mid(start, end - start).trimmed();
        statement.Position = start;
        statement.Line = static_cast<int>(script.left(start).count(QLatin1Char('\n'))) + 1;
        i = end + static_cast<int>(terminator.size());
        if (statement.Text.isEmpty())
            continue;
        statement = Classify(std::move(statement));
        if (statement.Kind == TScriptStatement::TKind::SetTerm)
            terminator = statement.Command;
        statements.push_back(std::move(statement));
    }
    return statements;
}
