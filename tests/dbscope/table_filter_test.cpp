// The filter bar's condition builder, without a window or a database.
#include "TableFilter.h"

#include "DBFields.h"

#include <gtest/gtest.h>

namespace {

// Checks how a column choice and a typed text become an SQL condition with parameters. These
// columns are the common input: they cover text, numbers, dates, both kinds of BLOB, a name with a
// quote and a text column flagged as having no character set. Each case passes through
// BuildTableFilter, and its condition, parameter count and parameter values are compared. The
// typed text must never appear in the condition itself, only in the parameters.
const std::vector<TFilterColumn> Columns{
    {"NAME", TFieldType::ftString, 20},
    {"NOTE", TFieldType::ftMemo},
    {"ID", TFieldType::ftInteger},
    {"PRICE", TFieldType::ftBCD},
    {"PHOTO", TFieldType::ftBlob},
    {"ODD\"NAME", TFieldType::ftString, 5},
    {"RAW", TFieldType::ftString, 8, true},
    {"SOLD", TFieldType::ftDate},
    {"AT", TFieldType::ftTime},
    {"STAMP", TFieldType::ftDateTime},
};

// One call and its expected result. An empty column asks for all columns; params is the number of
// question marks in the condition.
struct FilterCase {
    const char* what;
    std::vector<TFilterColumn> columns;
    std::string column;
    std::string text;
    std::string condition;
    std::size_t params;
};

TEST(TableFilter, BuildsTheConditionAndOneParameterPerColumnSearched)
{
    const std::string containing = " containing cast(? as varchar(4000))";
    // An empty text gives an empty condition, which means no filter, while a search that no column
    // can answer gives "1 = 0", which matches no row. For all columns, only NAME, NOTE, ODD"NAME
    // and RAW take part, hence 4 parameters; numbers, dates and the binary BLOB are left out.
    const std::vector<FilterCase> cases{
        {"empty text: no filter", Columns, "NAME", "", "", 0},
        {"empty text on all columns", Columns, "", "", "", 0},
        {"a text column, in the connection's character set", Columns, "NAME", "re",
         "cast(\"NAME\" as varchar(20) character set utf8)" + containing, 1},
        {"a text column of no character set, as stored", Columns, "RAW", "re", "\"RAW\"" + containing, 1},
        {"a date by its text", Columns, "SOLD", "1993-02", "cast(\"SOLD\" as varchar(32))" + containing, 1},
        {"a time by its text", Columns, "AT", "13:05", "cast(\"AT\" as varchar(32))" + containing, 1},
        {"a timestamp by its text", Columns, "STAMP", "1993-02-14 13", "cast(\"STAMP\" as varchar(32))" + containing,
         1},
        {"a text BLOB", Columns, "NOTE", "re", "\"NOTE\"" + containing, 1},
        {"a number by equality", Columns, "ID", "3", "\"ID\" = ?", 1},
        {"a decimal by equality", Columns, "PRICE", "2.50", "\"PRICE\" = ?", 1},
        {"all columns: the text ones", Columns, "", "x",
         "cast(\"NAME\" as varchar(20) character set utf8)" + containing + " or \"NOTE\"" + containing +
             " or cast(\"ODD\"\"NAME\" as varchar(5) character set utf8)" + containing + " or \"RAW\"" + containing,
         4},
        {"a quote in a name is doubled", Columns, "ODD\"NAME", "x",
         "cast(\"ODD\"\"NAME\" as varchar(5) character set utf8)" + containing, 1},
        {"a binary BLOB cannot be searched", Columns, "PHOTO", "x", "1 = 0", 0},
        {"a column not in the list", Columns, "GONE", "x", "1 = 0", 0},
        {"all columns without a text column", {{"ID", TFieldType::ftInteger}}, "", "x", "1 = 0", 0},
        {"no columns at all", {}, "", "x", "1 = 0", 0},
    };
    for (const FilterCase& c : cases) {
        const TTableFilter filter = BuildTableFilter(c.columns, c.column, c.text);
        EXPECT_EQ(filter.Condition, c.condition) << c.what;
        // One equal value per parameter; with params 0 the expected list is empty.
        EXPECT_EQ(filter.Values(), std::vector<TFieldValue>(c.params, TFieldValue{false, c.text})) << c.what;
        ASSERT_EQ(filter.Params.size(), c.params) << c.what;
        for (const TFbParam& param : filter.Params) {
            // Holds for numbers as well: "2.50" stays "2.50" and is not converted on the way.
            EXPECT_EQ(param.Value, (TFieldValue{false, c.text})) << c.what << ": the text travels as it was typed";
            // Also holds for the RAW column: its flag changes the condition's text, not the
            // parameter.
            EXPECT_FALSE(param.Raw) << c.what;
        }
    }
}

TEST(TableFilter, EveryTypeButBinaryBlobsAndUnknownsCanBeChosen)
{
    // Wider than the search over all columns: an integer column can be chosen by itself, yet that
    // search skips it.
    const std::vector<std::pair<TFieldType, bool>> cases{
        {TFieldType::ftString, true},  {TFieldType::ftMemo, true},     {TFieldType::ftSmallint, true},
        {TFieldType::ftInteger, true}, {TFieldType::ftLargeint, true}, {TFieldType::ftBCD, true},
        {TFieldType::ftFloat, true},   {TFieldType::ftBoolean, true},  {TFieldType::ftDate, true},
        {TFieldType::ftTime, true},    {TFieldType::ftDateTime, true}, {TFieldType::ftBlob, false},
        {TFieldType::ftUnknown, false},
    };
    for (const auto& [type, filterable] : cases)
        EXPECT_EQ(Filterable(type), filterable) << FieldTypeName(type);
}

} // namespace
