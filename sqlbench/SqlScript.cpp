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
        else if (s.mid(i, 2) == QLatin1String("--")) {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? s.size() : end + 1;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? s.size() : end + 2;
        } else
            break;
    }
    return i;
}

// Where the statement starting at `i` ends: the position of the terminator,
// or the script's end.
int StatementEnd(const QString& s, int i, const QString& terminator)
{
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = s.indexOf(c, i + 1); // a doubled quote reads as two quoted runs
            i = end < 0 ? s.size() : end + 1;
        } else if (s.mid(i, 2) == QLatin1String("--") || s.mid(i, 2) == QLatin1String("/*"))
            i = SkipBlanksAndComments(s, i);
        else if (s.mid(i, terminator.size()).compare(terminator, Qt::CaseInsensitive) == 0)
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
