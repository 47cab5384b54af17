/*
 * Splits SQL text into tokens in one pass from left to right and tells in which run the text ends.
 * Run first finishes a run left open by an earlier text, then skips blanks while Token picks a
 * kind and has the matching function find the token's end. Those functions leave their findings in
 * the shared members state and open, which Add and Run pass on.
 */
#include "SqlScanner.h"

namespace sqlscan {

namespace {

using TIn = TState::TIn;

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The partner of an opening bracket, else the same unit.
char16_t ClosingDelimiter(char16_t open)
{
    switch (open) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
    }
}

class TScanner {
public:
    TScanner(std::u16string_view text, TState start) : s(text), n(static_cast<int>(text.size())), state(start) {}

    TScan Run()
    {
        if (state.In != TIn::Plain)
            Continue();
        while (i < n) {
            if (IsBlank(s[i]))
                ++i;
            else
                Token();
        }
        return {std::move(tokens), state};
    }

private:
    // substr cuts the count at the end of the text, so a two-unit test on the last unit is false
    // and does not read past it.
    bool At(int at, std::u16string_view what) const { return s.substr(static_cast<std::size_t>(at), what.size()) == what; }

    // The run the text starts inside.
    void Continue()
    {
        switch (state.In) {
        case TIn::BlockComment: Add(TKind::Comment, 0, BlockCommentEnd(0)); break;
        case TIn::String: Add(TKind::String, 0, QuoteEnd(0, u'\'', TIn::String)); break;
        case TIn::QuotedName: Add(TKind::QuotedName, 0, QuoteEnd(0, u'"', TIn::QuotedName)); break;
        case TIn::QString: Add(TKind::String, 0, QStringEnd(0, state.Close)); break;
        case TIn::Plain: break;
        }
    }

    void Token()
    {
        const int start = i;
        const char16_t c = s[i];
        // The order of the tests matters. Comment openings would otherwise become two symbols, and
        // both q and the digits are name units, so the q-string and number tests must come before
        // the one for words.
        if (At(i, u"--"))
            Add(TKind::Comment, start, LineCommentEnd(i + 2));
        else if (At(i, u"/*"))
            Add(TKind::Comment, start, BlockCommentEnd(i + 2));
        else if (c == u'\'')
            Add(TKind::String, start, QuoteEnd(i + 1, u'\'', TIn::String));
        else if (c == u'"')
            Add(TKind::QuotedName, start, QuoteEnd(i + 1, u'"', TIn::QuotedName));
        else if ((c == u'q' || c == u'Q') && i + 1 < n && s[i + 1] == u'\'')
            Add(TKind::String, start, QStringEnd(i + 2, 0));
        else if (IsDigit(c) || (c == u'.' && i + 1 < n && IsDigit(s[i + 1])))
            Add(TKind::Number, start, NumberEnd(i));
        else if (IsNameUnit(c))
            Add(TKind::Word, start, NameEnd(i));
        else
            Add(TKind::Symbol, start, i + 1);
    }

    void Add(TKind kind, int start, int end)
    {
        // The end was worked out as an argument, before this body runs, so open already describes
        // this token. It is cleared here for the next one.
        tokens.push_back({kind, start, end, open});
        open = false;
        i = end;
    }

    // The end of a run that is not closed in the text: it goes on in `in`.
    int Unclosed(TIn in, char16_t close = 0)
    {
        open = true;
        state = {in, close};
        return n;
    }
    int Closed(int end)
    {
        // Clears the state a continued run came in with; without this, the text would still seem
        // to end inside that run.
        state = {};
        return end;
    }

    int LineCommentEnd(int from)
    {
        const std::size_t end = s.find(u'\n', static_cast<std::size_t>(from));
        if (end == std::u16string_view::npos) {
            open = true; // a line comment ends with its line: the next line starts plain
            return n;
        }
        // The newline stays outside the comment and is then skipped as a blank.
        return static_cast<int>(end);
    }

    int BlockCommentEnd(int from)
    {
        const std::size_t end = s.find(u"*/", static_cast<std::size_t>(from));
        return end == std::u16string_view::npos ? Unclosed(TIn::BlockComment) : Closed(static_cast<int>(end) + 2);
    }

    // A doubled quote inside the run is one quote unit.
    int QuoteEnd(int from, char16_t quote, TIn in)
    {
        // In 'it''s' the search starts at 1, steps over the pair at 3 and 4, and closes on the
        // quote at 6, giving 7 as the end.
        for (int at = from; at < n; ++at) {
            if (s[at] != quote)
                continue;
            if (at + 1 < n && s[at + 1] == quote)
                ++at;
            else
                return Closed(at + 1);
        }
        return Unclosed(in);
    }

    // q'<open>…<close>': `close` is 0 when the opening delimiter is the unit at `from`.
    int QStringEnd(int from, char16_t close)
    {
        if (close == 0) {
            // The text ends right after q and its quote. Close stays 0 in the state, so the next
            // scan takes its own first unit as the opening delimiter.
            if (from >= n)
                return Unclosed(TIn::QString);
            close = ClosingDelimiter(s[from++]);
        }
        // Only the delimiter followed by a quote closes the run: q'[it's]' passes the quote at 5
        // and ends at 9.
        for (int at = from; at + 1 < n; ++at)
            if (s[at] == close && s[at + 1] == u'\'')
                return Closed(at + 2);
        return Unclosed(TIn::QString, close);
    }

    int NameEnd(int at) const
    {
        while (at < n && IsNameUnit(s[at]))
            ++at;
        return at;
    }

    // Digits with a point and an exponent (1.5e-3), or any name units after them (0x1F).
    int NumberEnd(int at) const
    {
        while (at < n && (IsDigit(s[at]) || s[at] == u'.'))
            ++at;
        // NameEnd stops at a sign, so a signed exponent is stepped over here: in 1.5e-3 the digits
        // end at 3, the step leads to 5 and NameEnd to 6. An unsigned one such as 1e5 needs no
        // step, as its units are name units.
        if (at + 1 < n && (s[at] == u'e' || s[at] == u'E') && (s[at + 1] == u'+' || s[at + 1] == u'-') &&
            at + 2 < n && IsDigit(s[at + 2]))
            at += 2;
        return NameEnd(at);
    }

    std::u16string_view s;
    int n;
    int i = 0;
    bool open = false;
    TState state;
    std::vector<TToken> tokens;
};

} // namespace

int TState::Encoded() const
{
    // The low four bits hold the run and the rest the delimiter. A q-string (4) closed by ] (93)
    // gives 93 * 16 + 4 = 1492.
    return static_cast<int>(In) | (static_cast<int>(Close) << 4);
}

TState TState::Decoded(int encoded)
{
    // A negative number reads as Plain, so a line without a stored state can be passed as -1.
    if (encoded < 0)
        return {};
    return {static_cast<TIn>(encoded & 0xF), static_cast<char16_t>(encoded >> 4)};
}

TScan Scan(std::u16string_view text, TState start)
{
    return TScanner(text, start).Run();
}

bool IsNameUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) || c == u'_' || c == u'$';
    // Units from 0x80 up that are not blank count as name units, so accented letters and both
    // halves of a surrogate pair stay within one word.
    return !IsBlank(c);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

std::u16string TokenName(std::u16string_view text, const TToken& token)
{
    // The positions are valid only for the text the token was scanned from.
    std::u16string_view raw = text.substr(static_cast<std::size_t>(token.Start), static_cast<std::size_t>(token.End - token.Start));
    std::u16string name;
    if (token.Kind != TKind::QuotedName) {
        for (const char16_t c : raw)
            name += Upper(c);
        return name;
    }
    raw.remove_prefix(1);
    // An open token has no closing quote to take off.
    if (!token.Open && !raw.empty())
        raw.remove_suffix(1);
    for (std::size_t at = 0; at < raw.size(); ++at) {
        name += raw[at];
        if (raw[at] == u'"' && at + 1 < raw.size() && raw[at + 1] == u'"')
            ++at;
    }
    return name;
}

std::u16string FirstWord(std::u16string_view text)
{
    // The loop's reference to Tokens keeps the whole scan result alive. A leading comment is
    // passed over, while "(select" gives an empty text because its first token is a symbol.
    for (const TToken& token : Scan(text).Tokens) {
        if (token.Kind == TKind::Comment)
            continue;
        return token.Kind == TKind::Word ? TokenName(text, token) : std::u16string();
    }
    return {};
}

} // namespace sqlscan
