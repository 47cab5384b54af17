/*
 * Pins down the string helpers by tables of input and expected result, and the exit action by
 * counting calls of its handler. Positions in these helpers count from 1, and 0 means not found.
 * Failure is reported through empty strings or 0 and not through exceptions, so callers depend on
 * the exact edge results listed here.
 */
#include <gtest/gtest.h>

#include "ktCommon.h"

namespace {

std::vector<std::string> Tokens(std::string_view text, std::string_view delimiters)
{
    // Returning by value gives the caller its own tokens, independent of the list behind the
    // returned pointer.
    return Parse_kt(text, delimiters)->Lines();
}

using V = std::vector<std::string>;

TEST(Parse_kt, SplitsAtRunsOfDelimitersAndDropsEmptyFields)
{
    EXPECT_EQ(Tokens("x\ty\tz", "\t"), (V{"x", "y", "z"}));
    EXPECT_EQ(Tokens("\ta\t\t", "\t"), (V{"a"}));
    EXPECT_EQ(Tokens("a\t\tb", "\t"), (V{"a", "b"}));
    EXPECT_EQ(Tokens("a\tb", "\t"), (V{"a", "b"}));
    EXPECT_EQ(Tokens("", "\t"), V{});
    EXPECT_EQ(Tokens("\t\t", "\t"), V{});
    EXPECT_EQ(Tokens(" a , b ", ","), (V{" a ", " b "})) << "tokens are not trimmed";
    EXPECT_EQ(Tokens("a,b;c", ",;"), (V{"a", "b", "c"}));
}

TEST(Parse_kt, DelimiterLettersIgnoreCase)
{
    EXPECT_EQ(Tokens("aXb", "x"), (V{"a", "b"}));
    EXPECT_EQ(Tokens("axb", "X"), (V{"a", "b"}));
}

// One row serves both functions: before and after are the two halves expected from the same text
// and mark.
struct MarkCase {
    const char* text;
    const char* sub;
    bool caseSensitive;
    const char* before;
    const char* after;
};

TEST(Before_After_kt, CutAtFirstMark)
{
    // The cut is at the first mark, so a=b=c gives a and b=c. A missing or empty mark gives two
    // empty strings, and abc with = therefore yields nothing instead of the whole text.
    const MarkCase cases[] = {
        {"ini c:\\x.ini", " ", false, "ini", "c:\\x.ini"},
        {"abc", "=", false, "", ""},
        {"=abc", "=", false, "", "abc"},
        {"a=b=c", "=", false, "a", "b=c"},
        {"abc=", "=", false, "abc", ""},
        {"abc", "", false, "", ""},
        {"xYzAbc", "ya", false, "", ""},
        {"keyVALUEend", "value", false, "key", "end"},
        {"keyVALUEend", "value", true, "", ""},
        {"", "=", false, "", ""},
    };
    for (const MarkCase& c : cases) {
        EXPECT_EQ(Before_kt(c.text, c.sub, c.caseSensitive), c.before) << c.text << " / " << c.sub;
        EXPECT_EQ(After_kt(c.text, c.sub, c.caseSensitive), c.after) << c.text << " / " << c.sub;
    }
}

TEST(Between_kt, NeedsBothMarksInOrder)
{
    EXPECT_EQ(Between_kt("[Table]", "[", "]", false), "Table");
    EXPECT_EQ(Between_kt("Table]", "[", "]", false), "");
    EXPECT_EQ(Between_kt("[Table", "[", "]", false), "");
    // The closing mark is searched for behind the opening one, so the leading ] is passed over and
    // y is found.
    EXPECT_EQ(Between_kt("]x[y]", "[", "]", false), "y");
    EXPECT_EQ(Between_kt("<B>bold</b>", "<b>", "</B>", false), "bold");
    EXPECT_EQ(Between_kt("<B>bold</b>", "<b>", "</B>", true), "");
}

TEST(CopyRange_kt, ClampsPositions)
{
    // Both ends are inclusive: 2 to 4 of abcdef is bcd. A start below 1 counts as 1 and an end
    // past the text is cut back. An end of -1 means up to the last character, while an end of 0
    // gives an empty result.
    const struct {
        int from, to;
        const char* expected;
    } cases[] = {{2, 4, "bcd"}, {0, 2, "ab"}, {3, -1, "cdef"}, {7, 9, ""}, {4, 2, ""},
                 {-5, 99, "abcdef"}, {6, 6, "f"}, {1, 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CopyRange_kt("abcdef", c.from, c.to), c.expected) << c.from << ".." << c.to;
    EXPECT_EQ(CopyRange_kt("", 1, 5), "");
}

TEST(PosFrom_kt, FindsFromPositionCountingFromStart)
{
    // The search starts at position 3, yet the answer counts from the start of the text: the
    // second = is at 4. A start below 1 acts as 1.
    EXPECT_EQ(PosFrom_kt("a=b=c", "=", 3, false), 4);
    EXPECT_EQ(PosFrom_kt("a=b=c", "=", 5, false), 0);
    EXPECT_EQ(PosFrom_kt("a=b=c", "=", 0, false), 2);
    EXPECT_EQ(PosFrom_kt("a=b=c", "=", -3, false), 2);
    EXPECT_EQ(PosFrom_kt("a=b=c", "=", 6, false), 0);
    EXPECT_EQ(PosFrom_kt("Violation", "VIOL", 1, false), 1);
    EXPECT_EQ(PosFrom_kt("Violation", "VIOL", 1, true), 0);
    EXPECT_EQ(PosFrom_kt("abc", "", 1, false), 0);
    EXPECT_EQ(PosFrom_kt("abc", "abcd", 1, false), 0);
    // In Latin-1 0xE4 is the small form of 0xC4, so folding beyond ASCII would answer 1 instead of
    // 3.
    EXPECT_EQ(PosFrom_kt("\xe4x\xc4x", "\xc4", 1, false), 3) << "only ASCII letters fold";
}

TEST(Left_kt, TakesAtMostCount)
{
    EXPECT_EQ(Left_kt("abc", -1), "");
    EXPECT_EQ(Left_kt("abc", 0), "");
    EXPECT_EQ(Left_kt("abc", 2), "ab");
    EXPECT_EQ(Left_kt("abc", 9), "abc");
}

TEST(Unquote_kt, TrimsAndRemovesEnclosingQuotes)
{
    // Blanks go both outside and inside the enclosing quotes. A doubled quote becomes one only
    // within an enclosing pair, so a""b stays as it is, and so does text with just an opening
    // quote.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  \"/home/ann/my data/a.ini\"  ", "/home/ann/my data/a.ini"},
        {"\"", ""},
        {"\"a\"\"b\"", "a\"b"},
        {"abc", "abc"},
        {"\"abc\"", "abc"},
        {"\"  abc  \"", "abc"},
        {"", ""},
        {" \t ", ""},
        {"\"abc", "\"abc"},
        {"a\"\"b", "a\"\"b"},
        {"\"\"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unquote_kt(c.text), c.expected) << "[" << c.text << "]";
}

TEST(TAction_ktFileExit, CaptionAndClosesOwner)
{
    int closed = 0;
    TAction_ktFileExit exitAction([&closed] { ++closed; });
    EXPECT_EQ(exitAction.Caption, "E&xit");
    EXPECT_TRUE(exitAction.Enabled());
    EXPECT_TRUE(exitAction.Execute());
    EXPECT_EQ(closed, 1);

    TAction_ktFileExit ownerless;
    EXPECT_TRUE(ownerless.Execute()) << "offered for every target, closes nothing";
}

} // namespace
