/*
 * Exercises a list of text lines in its three roles: as NAME=value pairs, as text that is split
 * and joined, and as an indexed sequence. Indexes count from 0, with -1 for a line that is not
 * found. Lookups by name or by whole line ignore case.
 */
#include <gtest/gtest.h>

#include "TStringList.h"

namespace {

TEST(TStringList, NameValueLookupIgnoresCase)
{
    TStringList list{"Sales=srv:/db/sales.fdb", "A=x=y", "plain", "EMPTY="};
    EXPECT_EQ(list.Values("sales"), "srv:/db/sales.fdb");
    EXPECT_EQ(list.Values("a"), "x=y");
    EXPECT_EQ(list.Values("EMPTY"), "");
    EXPECT_EQ(list.Values("plain"), "") << "a line without = has no name";
    EXPECT_EQ(list.IndexOfName("empty"), 3);
    EXPECT_EQ(list.Names(1), "A");
    EXPECT_EQ(list.ValueFromIndex(1), "x=y");
    EXPECT_EQ(list.IndexOf("PLAIN"), 2);
    EXPECT_EQ(list.IndexOf("missing"), -1);

    // An existing name has its whole line replaced, so A=x=y at index 1 becomes a=z with the new
    // spelling. An unknown name is appended, here at index 4.
    list.SetValues("a", "z");
    list.SetValues("new", "1");
    EXPECT_EQ(list[1], "a=z");
    EXPECT_EQ(list[4], "new=1");
}

TEST(TStringList, FirstOfTwoNamesWins)
{
    const TStringList list{"IN=a.dat", "in=b.dat"};
    EXPECT_EQ(list.Values("In"), "a.dat");
}

TEST(TStringList, TextSplitsAnyLineEndAndJoinsWithCrLf)
{
    TStringList list;
    // A CR LF pair counts as one line end, so the empty line before e comes from the second pair
    // alone.
    list.SetText("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    EXPECT_EQ(list.Text("\n"), "a\nb\nc\nd\n\ne\n");
    list.SetText("");
    EXPECT_TRUE(list.Empty());
}

TEST(TStringList, EditingAndBounds)
{
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    list.Insert(0, "a");
    list.Add("c");
    // Index 1 is b by now, because the insert at 0 moved it up.
    list.Delete(1);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a", "c"}));
    EXPECT_THROW(list.Strings(2), std::out_of_range);
    EXPECT_THROW(list.Delete(-1), std::out_of_range);
    std::string joined;
    for (const std::string& line : list)
        joined += line;
    EXPECT_EQ(joined, "ac");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
