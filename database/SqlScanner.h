#pragma once
// SQL text read as tokens, the one reading that splitting a script,
// colouring, completion and the statement's first word share: names,
// numbers, strings ('…' and q'<d>…<d>'), quoted names, both comment forms
// and single other characters; blanks pass unread. A scan may start inside
// a run that an earlier line left open (a block comment, a string, a quoted
// name), and says in which run its text ends. Positions count UTF-16 units,
// as the editor counts them.

#include <string>
#include <string_view>
#include <vector>

namespace sqlscan {

enum class TKind { Word, Number, String, QuotedName, Comment, Symbol };

struct TToken {
    TKind Kind = TKind::Symbol;
    int Start = 0; // in the text scanned
    int End = 0;   // after the token's last unit
    bool Open = false; // a string, quoted name or comment that the text ends inside
};

// The run a text ends inside, where the next line starts.
struct TState {
    enum class TIn { Plain, BlockComment, String, QuotedName, QString };
    TIn In = TIn::Plain;
    char16_t Close = 0; // QString: the delimiter before the closing quote; 0 while it is still to come

    bool operator==(const TState&) const = default;
    // As one number, for a line's state (0 is Plain), and back.
    int Encoded() const;
    static TState Decoded(int encoded);
};

struct TScan {
    std::vector<TToken> Tokens;
    TState End;
};

TScan Scan(std::u16string_view text, TState start = {});

// Whether a unit belongs to an unquoted name.
bool IsNameUnit(char16_t c);
bool IsBlank(char16_t c);
// The name a Word (upper-cased) or QuotedName (quotes taken off, doubled quotes single) stands for.
std::u16string TokenName(std::u16string_view text, const TToken& token);
// The first word of a statement, after blanks and comments, upper-cased; empty when it starts otherwise.
std::u16string FirstWord(std::u16string_view text);

} // namespace sqlscan
