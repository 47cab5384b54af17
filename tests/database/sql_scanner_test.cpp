// The SQL scanner: each case a text, the run it starts in, its tokens (kind
// and text, open ones marked) and the run it ends in.
#include "SqlScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace sqlscan;
using TIn = TState::TIn;

// "W:name" Word, "N:" Number, "S:" String, "Q:" QuotedName, "C:" Comment, "Y:" Symbol; a trailing "…" marks an open token.
std::vector<std::u16string> Described(const std::u16string& text, const TScan& scan)
{
    std::vector<std::u16string> out;
    for (const TToken& token : scan.Tokens) {
        // The kind's integer value is the index here, so this array must keep the order in which
        // the scanner declares its kinds.
        static const char16_t* const kinds[] = {u"W:", u"N:", u"S:", u"Q:", u"C:", u"Y:"};
        // Start is the first unit and End is one past the last, so a token from 7 to 8 gives one
        // unit of text.
        out.push_back(kinds[static_cast<int>(token.Kind)] +
                      text.substr(static_cast<std::size_t>(token.Start), static_cast<std::size_t>(token.End - token.Start)) +
                      (token.Open ? u"…" : u""));
    }
    return out;
}

// Start is the state handed to the scan and End the one it must hand back, which lets a text
// broken over several lines be tested one piece at a time.
struct TCase {
    const char* Name;
    std::u16string Text;
    TState Start;
    std::vector<std::u16string> Tokens;
    TState End;
};

// An empty {} as Start or End is the plain state, inside no token. Otherwise the state holds the
// kind of run and, for a q-string, the unit that closes it: q'[a must end with ']' although '['
// was read, and q' alone ends with 0 because no delimiter has come yet. An unfinished line comment
// is marked open but hands back the plain state, since it cannot reach into the next line; an
// unfinished block comment does carry over.
const TCase Cases[] = {
    {"names, symbols, blanks", u"select a.ID,\tb$x_1 from T;", {},
     {u"W:select", u"W:a", u"Y:.", u"W:ID", u"Y:,", u"W:b$x_1", u"W:from", u"W:T", u"Y:;"}, {}},
    {"numbers", u"1 2.50 .5 1.5e-3 0x1F", {}, {u"N:1", u"N:2.50", u"N:.5", u"N:1.5e-3", u"N:0x1F"}, {}},
    {"string with a doubled quote", u"'it''s' x", {}, {u"S:'it''s'", u"W:x"}, {}},
    {"quoted name with a doubled quote", u"\"a\"\"b\".c", {}, {u"Q:\"a\"\"b\"", u"Y:.", u"W:c"}, {}},
    {"q-string with braces holds a quote", u"q'{it's}' where", {}, {u"S:q'{it's}'", u"W:where"}, {}},
    {"q-string, upper Q, same delimiter", u"Q'!a'b!'", {}, {u"S:Q'!a'b!'"}, {}},
    {"q ending a name is no q-string", u"seq'x'", {}, {u"W:seq", u"S:'x'"}, {}},
    {"the issue's q-string line, then the next statement",
     u"update T set NOTE = q'{it's}' where ID = 1;\nselect NAME from T;", {},
     {u"W:update", u"W:T", u"W:set", u"W:NOTE", u"Y:=", u"S:q'{it's}'", u"W:where", u"W:ID", u"Y:=", u"N:1", u"Y:;", u"W:select",
      u"W:NAME", u"W:from", u"W:T", u"Y:;"},
     {}},
    {"line comment ends with its line", u"a -- x ' y\nb", {}, {u"W:a", u"C:-- x ' y", u"W:b"}, {}},
    {"line comment at the end is open, next line plain", u"a -- x", {}, {u"W:a", u"C:-- x…"}, {}},
    {"block comment", u"/* ' */ b", {}, {u"C:/* ' */", u"W:b"}, {}},
    {"block comment left open", u"a /* b", {}, {u"W:a", u"C:/* b…"}, {TIn::BlockComment, 0}},
    {"block comment continued", u"c */ d", {TIn::BlockComment, 0}, {u"C:c */", u"W:d"}, {}},
    {"string left open", u"x = 'abc", {}, {u"W:x", u"Y:=", u"S:'abc…"}, {TIn::String, 0}},
    {"string continued", u"def' y", {TIn::String, 0}, {u"S:def'", u"W:y"}, {}},
    {"quoted name continued, still open", u"ab", {TIn::QuotedName, 0}, {u"Q:ab…"}, {TIn::QuotedName, 0}},
    {"q-string left open keeps its delimiter", u"q'[a", {}, {u"S:q'[a…"}, {TIn::QString, u']'}},
    {"q-string continued to its delimiter", u"it's]' z", {TIn::QString, u']'}, {u"S:it's]'", u"W:z"}, {}},
    {"q-string whose delimiter is still to come", u"q'", {}, {u"S:q'…"}, {TIn::QString, 0}},
    {"non-ASCII letters are name units", u"select \u00e4b from t", {}, {u"W:select", u"W:\u00e4b", u"W:from", u"W:t"}, {}},
};

TEST(SqlScanner, ReadsEachCaseOfTheTable)
{
    for (const TCase& c : Cases) {
        const TScan scan = Scan(c.Text, c.Start);
        // EXPECT lets the loop go on after a failure, and the name tells which row of the table
        // failed.
        EXPECT_EQ(Described(c.Text, scan), c.Tokens) << c.Name;
        EXPECT_EQ(scan.End, c.End) << c.Name;
        // The end state must survive being encoded and decoded, including the delimiter of an
        // unfinished q-string.
        EXPECT_EQ(TState::Decoded(scan.End.Encoded()), scan.End) << c.Name;
    }
}

TEST(SqlScanner, FirstWordPassesCommentsAndNames)
{
    // Comments before the word are passed over and the word comes back in upper case. A text that
    // opens with a symbol or a quoted name has no first word, so "(select" gives an empty result
    // instead of SELECT.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"  create table T (A int)", u"CREATE"},
        {u"-- a note\n/* and another */ Drop table T", u"DROP"},
        {u"(select 1 from rdb$database)", u""},
        {u"\"CREATE\" x", u""},
        {u"", u""},
    };
    for (const auto& [text, word] : cases)
        EXPECT_EQ(FirstWord(text), word);
}

TEST(SqlScanner, TokenNameTakesQuotesOffAndUpperCasesWords)
{
    const std::u16string text = u"aBc \"x\"\"y\" \"open";
    const std::vector<TToken> tokens = Scan(text).Tokens;
    // This must stop the test on failure, because the lines below index the three tokens.
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(TokenName(text, tokens[0]), u"ABC");
    EXPECT_EQ(TokenName(text, tokens[1]), u"x\"y");
    // The open name has no closing quote, so only the leading one may come off; cutting a unit
    // from both ends would give "ope".
    EXPECT_EQ(TokenName(text, tokens[2]), u"open");
}

} // namespace
