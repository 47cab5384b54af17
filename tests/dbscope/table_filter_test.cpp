// The filter bar's condition builder, without a window or a database.
#include "TableFilter.h"

#include "DBFields.h"

#include <gtest/gtest.h>

namespace {

const std::vector<TFilterColumn> Columns{
    {"NAME", TFieldType::ftString},
    {"NOTE", TFieldType::ftMemo},
    {"ID", TFieldType::ftInteger},
    {"PRICE", TFieldType::ftBCD},
    {"PHOTO", TFieldType::ftBlob},
    {"ODD\"NAME", TFieldType::ftString},
};

struct FilterCase {
    const char* what;
    std::vector<TFilterColumn> columns;
    std::string column;
    std::string text;
    std::string where;
    std::size_t params;
};

TEST(TableFilter, BuildsTheConditionAndOneParameterPerColumnSearched)
{
    const std::string containing = " containing cast(? as varchar(4000))";
    const std::vector<FilterCase> cases{
        {"empty text: no filter", Columns, "NAME", "", "", 0},
        {"empty text on all columns", Columns, "", "", "", 0},
        {"a text column", Columns, "NAME", "re", " where (\"NAME\"" + containing + ")", 1},
        {"a text BLOB", Columns, "NOTE", "re", " where (\"NOTE\"" + containing + ")", 1},
        {"a number by equality", Columns, "ID", "3", " where (\"ID\" = ?)", 1},
        {"a decimal by equality", Columns, "PRICE", "2.50", " where (\"PRICE\" = ?)", 1},
        {"all columns: the text ones", Columns, "", "x",
         " where (\"NAME\"" + containing + " or \"NOTE\"" + containing + " or \"ODD\"\"NAME\"" + containing + ")", 3},
        {"a quote in a name is doubled", Columns, "ODD\"NAME", "x", " where (\"ODD\"\"NAME\"" + containing + ")", 1},
        {"a binary BLOB cannot be searched", Columns, "PHOTO", "x", " where (1 = 0)", 0},
        {"a column not in the list", Columns, "GONE", "x", " where (1 = 0)", 0},
        {"all columns without a text column", {{"ID", TFieldType::ftInteger}}, "", "x", " where (1 = 0)", 0},
        {"no columns at all", {}, "", "x", " where (1 = 0)", 0},
    };
    for (const FilterCase& c : cases) {
        const TTableFilter filter = BuildTableFilter(c.columns, c.column, c.text);
        EXPECT_EQ(filter.WhereClause(), c.where) << c.what;
        ASSERT_EQ(filter.Params.size(), c.params) << c.what;
        for (const TFbParam& param : filter.Params) {
            EXPECT_EQ(param.Value, (TFieldValue{false, c.text})) << c.what << ": the text travels as it was typed";
            EXPECT_FALSE(param.Raw) << c.what;
        }
    }
}

TEST(TableFilter, EveryTypeButBinaryBlobsAndUnknownsCanBeChosen)
{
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
