// The delimited-text writer of both programs' exports and copies.
#include "DelimitedText.h"

#include <gtest/gtest.h>

namespace {

using gui::DelimitedField;
using gui::DelimitedLine;
using gui::TDelimitedFormat;
using gui::TDelimitedValue;

// One value with the text expected for it in each of the two formats.
struct FieldCase {
    TDelimitedValue value;
    std::string csv;
    std::string tsv;
};

// Quotes appear around a field that holds its own format's separator, a double quote, CR or LF,
// and around an empty text. Quotes inside are doubled, so a value of one quote becomes four.
// Blanks, semicolons and the other format's separator need none.
TEST(DelimitedText, QuotesAFieldOnlyWhereItsFormatNeedsIt)
{
    const std::vector<FieldCase> cases{
        {std::nullopt, "", ""},                       // NULL: empty, unquoted
        {"", "\"\"", "\"\""},                         // an empty text stays apart from NULL
        {"plain", "plain", "plain"},
        {" spaced ", " spaced ", " spaced "},
        {"a,b", "\"a,b\"", "a,b"},                    // the separator of one format only
        {"a\tb", "a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
        {"cr\ronly", "\"cr\ronly\"", "\"cr\ronly\""},
        {"\"", "\"\"\"\"", "\"\"\"\""},
        {"it's; fine", "it's; fine", "it's; fine"},
        {"naïve", "naïve", "naïve"},                  // bytes pass as they are
    };
    for (const FieldCase& c : cases) {
        // A label for failure messages; NULL has no text to dereference.
        const std::string shown = c.value ? "\"" + *c.value + "\"" : "NULL";
        EXPECT_EQ(DelimitedField(c.value, TDelimitedFormat::Csv), c.csv) << shown;
        EXPECT_EQ(DelimitedField(c.value, TDelimitedFormat::Tsv), c.tsv) << shown;
    }
}

struct LineCase {
    std::vector<TDelimitedValue> values;
    std::string csv;
    std::string tsv;
};

// There is one separator fewer than there are values: "1", NULL and an empty text give 1,,"" in
// the comma format. No values at all and a single NULL both give a bare line end, so the two
// cannot be told apart in the output.
TEST(DelimitedText, JoinsTheFieldsAndEndsTheLineInCrLf)
{
    const std::vector<LineCase> cases{
        {{}, "\r\n", "\r\n"},
        {{std::nullopt}, "\r\n", "\r\n"},
        {{"1", std::nullopt, ""}, "1,,\"\"\r\n", "1\t\t\"\"\r\n"},
        {{std::nullopt, std::nullopt}, ",\r\n", "\t\r\n"},
        {{"a,b", "c\td"}, "\"a,b\",c\td\r\n", "a,b\t\"c\td\"\r\n"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(DelimitedLine(c.values, TDelimitedFormat::Csv), c.csv) << c.values.size() << " values";
        EXPECT_EQ(DelimitedLine(c.values, TDelimitedFormat::Tsv), c.tsv) << c.values.size() << " values";
    }
}

} // namespace
