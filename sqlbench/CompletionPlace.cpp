/*
 * Works out what is being completed at a cursor: the word before it, the relation a qualifier
 * names and the relations of the statement. CompletionPlaceAt narrows the script to one statement
 * and scans it twice, up to the cursor for the word and its qualifier, and as a whole for the
 * relations. TRelationReader finds those by the keywords before them, without parsing the grammar,
 * so that a statement still being typed gives results too. Positions count from the start of the
 * whole script.
 */
#include "CompletionPlace.h"

#include "SqlKeywords.h"
#include "SqlScript.h"
#include "SqlTokens.h"

#include <map>

namespace {

using sqlscan::TKind;

// A table or view as the statement names it, and its alias if any.
struct TRelationUse {
    QString Name;
    QString Alias;
    int Start = 0; // of the name in the text
};

// The statement around the cursor: its start, and its end (the script's end
// for the last one).
std::pair<int, int> StatementAround(const QString& text, int cursor)
{
    int start = 0;
    int end = static_cast<int>(text.size());
    // A cursor right at a statement's start belongs to that statement. With statements at 0 and
    // 20, cursor 10 gives 0 to 20, and cursor 20 gives 20 to the end of the script.
    for (const TScriptStatement& statement : SplitScript(text)) {
        if (statement.Position > cursor) {
            end = std::max(cursor, statement.Position);
            break;
        }
        start = statement.Position;
    }
    return {start, end};
}

// Comments are dropped first, so that one between a table and its alias does not part them. The
// text is held by reference and must outlive the reader.
class TRelationReader {
public:
    TRelationReader(const QString& text, std::vector<TSqlToken> tokens) : FText(text)
    {
        for (const TSqlToken& token : tokens)
            if (token.Kind != TKind::Comment)
                FTokens.push_back(token);
    }

    std::vector<TRelationUse> Read()
    {
        // Each token is visited, also those ReadUse has gone past, so the FROM of a subquery in
        // parentheses is found as well.
        for (std::size_t i = 0; i < FTokens.size(); ++i) {
            const QString word = WordAt(i);
            if (word == QLatin1String("JOIN") || word == QLatin1String("UPDATE") || word == QLatin1String("INTO"))
                ReadUse(i + 1);
            else if (word == QLatin1String("FROM"))
                for (std::size_t next = ReadUse(i + 1); SymbolAt(next, ','); next = ReadUse(next + 1)) {
                }
        }
        return FUses;
    }

private:
    QString WordAt(std::size_t i) const
    {
        return i < FTokens.size() && FTokens[i].Kind == TKind::Word ? TokenName(FText, FTokens[i]) : QString();
    }
    bool SymbolAt(std::size_t i, char symbol) const
    {
        return i < FTokens.size() && FTokens[i].Kind == TKind::Symbol && FText[FTokens[i].Start] == QLatin1Char(symbol);
    }
    // A name that is no keyword: a table's, or an alias.
    bool NameAt(std::size_t i) const
    {
        if (i >= FTokens.size())
            return false;
        return FTokens[i].Kind == TKind::QuotedName || (FTokens[i].Kind == TKind::Word && !IsSqlKeyword(WordAt(i)));
    }
    // Reads "name [(arguments)] [AS] [alias]" from `i`; returns where it ends.
    std::size_t ReadUse(std::size_t i)
    {
        // Nothing is recorded without a name, as before the parenthesis of a subquery.
        if (!NameAt(i))
            return i;
        TRelationUse use{TokenName(FText, FTokens[i]), {}, FTokens[i].Start};
        ++i;
        if (SymbolAt(i, '('))
            i = AfterParentheses(i);
        if (WordAt(i) == QLatin1String("AS"))
            ++i;
        // A keyword is not taken for an alias, so in "FROM A WHERE" the table has none.
        if (NameAt(i))
            use.Alias = TokenName(FText, FTokens[i++]);
        FUses.push_back(use);
        return i;
    }
    std::size_t AfterParentheses(std::size_t i) const
    {
        // Expects an opening parenthesis at i and counts nested ones; when the last is not closed,
        // it returns the end of the tokens.
        for (int depth = 0; i < FTokens.size(); ++i) {
            depth += SymbolAt(i, '(') ? 1 : SymbolAt(i, ')') ? -1 : 0;
            if (depth == 0)
                return i + 1;
        }
        return i;
    }

    const QString& FText;
    std::vector<TSqlToken> FTokens;
    std::vector<TRelationUse> FUses;
};

// The table or view that `qualifier` stands for: an alias's, else its own name.
QString RelationOf(const QString& qualifier, const std::vector<TRelationUse>& uses)
{
    // The first use with that alias wins.
    for (const TRelationUse& use : uses)
        if (use.Alias == qualifier)
            return use.Name;
    return qualifier;
}

// Whether the last of the first count tokens touches the position, with no space between.
bool EndsAt(const std::vector<TSqlToken>& tokens, std::size_t count, int position)
{
    return count > 0 && tokens[count - 1].End == position;
}

} // namespace

std::optional<TCompletionPlace> CompletionPlaceAt(const QString& text, int cursor)
{
    const auto [start, end] = StatementAround(text, cursor);
    const std::vector<TSqlToken> before = SqlTokens(text, start, cursor);
    // An open last token means that the cursor is inside a string, a quoted name or a comment.
    if (!before.empty() && before.back().Open)
        return std::nullopt;
    TCompletionPlace place;
    place.Start = cursor;
    std::size_t count = before.size();
    if (EndsAt(before, count, cursor) && before[count - 1].Kind == TKind::Number)
        return std::nullopt;
    if (EndsAt(before, count, cursor) && before[count - 1].Kind == TKind::Word) {
        place.Start = before[count - 1].Start;
        place.Prefix = text.mid(place.Start, cursor - place.Start);
        // The word being typed no longer counts, so the last counted token is the one before it.
        --count;
    }
    // Reads past the cursor too, because a select list is typed before the FROM that explains its
    // aliases.
    const std::vector<TRelationUse> uses = TRelationReader(text, SqlTokens(text, start, end)).Read();
    for (const TRelationUse& use : uses)
        if (use.Start != place.Start && !place.StatementRelations.contains(use.Name)) // not the word being typed
            place.StatementRelations.push_back(use.Name);
    const bool dot = EndsAt(before, count, place.Start) && text[place.Start - 1] == QLatin1Char('.');
    // In "select t.na from TAB t" with the cursor after "na", the word starts at 9, the dot ends
    // there and t ends at 8, so the relation is TAB. A dot implies at least one token, so count -
    // 1 does not wrap.
    if (dot && EndsAt(before, count - 1, place.Start - 1)) {
        const TSqlToken& qualifier = before[count - 2];
        if (qualifier.Kind == TKind::Word || qualifier.Kind == TKind::QuotedName) {
            place.Qualified = true;
            place.Relation = RelationOf(TokenName(text, qualifier), uses);
        }
    }
    return place;
}
