// The select builder: the exact text each caller writes, and that text run
// on a real database (quoted names, conditions, order and windows of rows).

#include "SelectBuilder.h"
#include "ib_fixture.h"

using testsupport::TestDatabase;

namespace {

TSelectBuilder Select(std::string table, std::vector<std::string> order = {},
                      TSortDirection direction = TSortDirection::Ascending,
                      TSortSpelling spelling = TSortSpelling::DescBetweenBlanks)
{
    TSelectBuilder select;
    select.Table = std::move(table);
    select.OrderFields = std::move(order);
    select.Direction = direction;
    select.Spelling = spelling;
    return select;
}

TSelectBuilder Where(TSelectBuilder select, std::string condition)
{
    select.Condition = std::move(condition);
    return select;
}

TSelectBuilder WithKey(TSelectBuilder select)
{
    select.WithDatabaseKey = true;
    return select;
}

TSelectBuilder Window(TSelectBuilder select, std::uint64_t first, std::uint64_t last)
{
    select.Rows = TRowWindow{first, last};
    return select;
}

using enum TSortDirection;
using enum TSortSpelling;

TEST(SelectBuilder, WritesEachCallersText)
{
    struct Case {
        const char* what;
        TSelectBuilder select;
        const char* selectSql;
        const char* countSql;
    };
    const Case cases[] = {
        {"whole table", Select("COLOURS"), R"(select * from "COLOURS")", R"(select count(*) from "COLOURS")"},
        {"name with quote and blank", Select("NO \"SUCH\" &"), R"(select * from "NO ""SUCH"" &")",
         R"(select count(*) from "NO ""SUCH"" &")"},
        {"web ascending", Select("COLOURS", {"NAME"}), R"(select * from "COLOURS" order by "NAME")", nullptr},
        {"web descending", Select("COLOURS", {"NAME"}, Descending),
         R"(select * from "COLOURS" order by "NAME" desc )", nullptr},
        {"desktop ascending ends in one blank", Select("COLOURS", {"NAME"}, Ascending, BlankAfterField),
         R"(select * from "COLOURS" order by "NAME" )", nullptr},
        {"desktop descending", Select("COLOURS", {"NAME"}, Descending, BlankAfterField),
         R"(select * from "COLOURS" order by "NAME" desc)", nullptr},
        {"condition and order", Where(Select("T", {"A"}, Descending, BlankAfterField), "\"A\" > ?"),
         R"(select * from "T" where ("A" > ?) order by "A" desc)", R"(select count(*) from "T" where ("A" > ?))"},
        {"table with database key, key order",
         WithKey(Where(Select("LOOSE", {"B", "A"}), "\"A\" = ?")),
         R"(select "LOOSE".*, "LOOSE".RDB$DB_KEY from "LOOSE" where ("A" = ?) order by "B", "A")",
         R"(select count(*) from "LOOSE" where ("A" = ?))"},
        {"window of rows", Window(Select("T", {"A"}, Descending), 101, 201),
         R"(select * from "T" order by "A" desc  rows 101 to 201)", R"(select count(*) from "T")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.select.SelectSql(), c.selectSql);
        if (c.countSql) {
            EXPECT_EQ(c.select.CountSql(), c.countSql);
        }
    }
}

TEST(SelectBuilder, TextRunsOnTheDatabase)
{
    TestDatabase db("CREATE TABLE \"Odd \"\"T\"\"\" (\"n\" INTEGER, \"Tag\" VARCHAR(5));\n"
                    "INSERT INTO \"Odd \"\"T\"\"\" VALUES (1, 'a');\nINSERT INTO \"Odd \"\"T\"\"\" VALUES (2, 'b');\n"
                    "INSERT INTO \"Odd \"\"T\"\"\" VALUES (3, 'a');\nINSERT INTO \"Odd \"\"T\"\"\" VALUES (4, 'b');\n");
    IBConnection connection(db.location());
    auto rowsOf = [&](const std::string& sql) { return connection.Rows(sql); };
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* what;
        TSelectBuilder select;
        Rows rows;
    };
    const Case cases[] = {
        {"descending, web", Select("Odd \"T\"", {"n"}, Descending), {{"4", "b"}, {"3", "a"}, {"2", "b"}, {"1", "a"}}},
        {"ascending, desktop", Select("Odd \"T\"", {"n"}, Ascending, BlankAfterField),
         {{"1", "a"}, {"2", "b"}, {"3", "a"}, {"4", "b"}}},
        {"condition", Where(Select("Odd \"T\"", {"Tag", "n"}, Descending), "\"Tag\" = 'a'"), {{"3", "a"}, {"1", "a"}}},
        {"second window of two, descending", Window(Select("Odd \"T\"", {"n"}, Descending), 3, 4),
         {{"2", "b"}, {"1", "a"}}},
        {"window past the end", Window(Select("Odd \"T\"", {"n"}), 4, 6), {{"4", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rowsOf(c.select.SelectSql()), c.rows);
    }
    EXPECT_EQ(rowsOf(Where(Select("Odd \"T\""), "\"Tag\" = 'b'").CountSql()), Rows{{"2"}});
}

} // namespace
