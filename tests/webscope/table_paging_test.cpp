// A bound row's values as the text of one field: read back exactly, and
// nothing from text that is not such a list.

#include "Table_Paging.h"

#include <gtest/gtest.h>

using namespace webscope;

namespace {

TFieldValue V(std::string text) { return {false, std::move(text)}; }

TEST(BoundText, ReadsBackWhatItWrites)
{
    const struct {
        TRow values;
        const char* text;
    } cases[] = {
        {{V("42")}, "'42'"},
        {{TFieldValue{}, V("7")}, "-,'7'"},
        {{V(""), V("O'Neill, & Sons"), V("''")}, "'','O''Neill, & Sons',''''''"},
        {{V("-"), TFieldValue{}}, "'-',-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BoundText(c.values), c.text);
        EXPECT_EQ(ParseBoundText(c.text), std::optional<TRow>(c.values));
    }
}

TEST(BoundText, RefusesWhatItNeverWrites)
{
    for (const char* text : {"", "42", "'42", "'4'2'", "'a',", ",'a'", "'a''", "--", "-'a'", "'a' ,'b'", "'a';'b'"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseBoundText(text), std::nullopt);
    }
}

} // namespace
