/*
 * Splits a script into statements at the current terminator, which SET TERM may change on the way.
 * SplitScript looks for a statement's start, then its end, and has Classify tell SET TERM and
 * isql's own commands from the rest. Start and end are both found with one TTokenWalk, whose
 * tokens show where strings, quoted names and comments lie. It moves only forward, as the
 * positions given to it do.
 */
#include "SqlScript.h"

#include "SqlTokens.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

using sqlscan::TKind;
using sqlscan::TToken;

// Strings, quoted names and comments: no terminator counts inside them.
bool Shelters(const TToken& token)
{
    return token.Kind == TKind::String || token.Kind == TKind::QuotedName || token.Kind == TKind::Comment;
}

// The script's tokens, walked once from start to end.
class TTokenWalk {
public:
    explicit TTokenWalk(const QString& script) : FTokens(sqlscan::Scan(Utf16View(script)).Tokens) {}

    // The start of the first token at or after `i` that is no comment (`size` when none).
    int NextStatementStart(int i, int size)
    {
        Advance(i);
        // The terminator may have ended inside a token, which then starts before `i`. For a token
        // from 10 to 14 and `i` at 12 the answer is 12, so the split never goes back.
        for (std::size_t k = FNext; k < FTokens.size(); ++k)
            if (FTokens[k].Kind != TKind::Comment)
                return std::max(i, FTokens[k].Start);
        return size;
    }
    // The sheltered token `i` is inside, if any.
    const TToken* ShelterAt(int i)
    {
        Advance(i);
        return FNext < FTokens.size() && FTokens[FNext].Start <= i && Shelters(FTokens[FNext]) ? &FTokens[FNext] : nullptr;
    }

private:
    // Drops the tokens that end at or before `i`. They are not looked at again, so a later call
    // must not pass a smaller position.
    void Advance(int i)
    {
        while (FNext < FTokens.size() && FTokens[FNext].End <= i)
            ++FNext;
    }

    std::vector<TToken> FTokens;
    std::size_t FNext = 0;
};

// Where the statement starting at `i` ends: the position of the terminator,
// or the script's end.
int StatementEnd(const QString& s, TTokenWalk& tokens, int i, const QString& terminator)
{
    while (i < s.size()) {
        // Jumps over the whole sheltered token: in "select ';' from T;" the end is found at 17,
        // not at 8.
        if (const TToken* shelter = tokens.ShelterAt(i))
            i = shelter->End;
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
    // SET is SQL only before the words in `sqlSets`. Alone, or as a SET TERM that Classify's
    // pattern did not match, it counts as an isql command.
    return words[0] == QLatin1String("SET") && !(words.size() > 1 && sqlSets.contains(words[1]));
}

TScriptStatement Classify(TScriptStatement statement)
{
    // The terminator in force is already cut off: "SET TERM ^ ;" arrives as "SET TERM ^" and gives
    // "^". The pattern asks for at least one character, as an empty terminator would match
    // everywhere and SplitScript would not get on.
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
        // The first two words in upper case: "show table T" gives "SHOW TABLE".
        statement.Command = words.mid(0, 2).join(QLatin1Char(' '));
    }
    return statement;
}

} // namespace

std::vector<TScriptStatement> SplitScript(const QString& script)
{
    std::vector<TScriptStatement> statements;
    QString terminator = QStringLiteral(";");
    TTokenWalk tokens(script);
    const int size = static_cast<int>(script.size());
    int i = 0;
    for (;;) {
        const int start = tokens.NextStatementStart(i, size);
        // Also ends the loop when only blanks or comments are left, so they make no statement.
        if (start >= size)
            break;
        const int end = StatementEnd(script, tokens, start, terminator);
        TScriptStatement statement;
        statement.Text = script.mid(start, end - start).trimmed();
        statement.Position = start;
        statement.Line = static_cast<int>(script.left(start).count(QLatin1Char('\n'))) + 1;
        // Without a closing terminator this passes the script's end; no token is left then, and
        // the next start is `size`.
        i = end + static_cast<int>(terminator.size());
        if (statement.Text.isEmpty())
            continue;
        statement = Classify(std::move(statement));
        // Applies from the next statement on; the SET TERM itself stays in the list.
        if (statement.Kind == TScriptStatement::TKind::SetTerm)
            terminator = statement.Command;
        statements.push_back(std::move(statement));
    }
    return statements;
}
