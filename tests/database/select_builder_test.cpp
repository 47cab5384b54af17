// The select builder: the exact text each caller writes, and that text run
// on a real database (quoted names, conditions, order and windows of rows,
// keyset reading after and before a row).

#include "ConversionSelect.h"
#include "SelectBuilder.h"
#include "Catalogue.h"
#include "CatalogueTypes.h"
#include "SqlIdentifier.h"
#include "ib_fixture.h"

using testsupport::TestDatabase;

namespace {

// The base of every case. With no order fields the select has no order clause; the default
// spelling puts a blank on both sides of desc.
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

// This helper and those like it take the builder by value and hand it back changed, so that calls
// can be nested in one expression and no case shares state with another.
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

// Both ends count from 1 and belong to the window: 101 to 201 is 101 rows.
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
        // Null where the count text is not compared.
        const char* countSql;
    };
    // The texts are compared to the last blank. In the web spelling desc is followed by a blank,
    // so a window after it shows two: "desc  rows 101 to 201". The desktop spelling puts its blank
    // after the field, which leaves one at the end when ascending. The condition is put in
    // brackets so that an "or" inside it cannot join with what surrounds it. The count keeps table
    // and condition but drops order, window and database key.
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
    // The table's real name is Odd "T"; within SQL each quote of a quoted name is doubled, and the
    // C++ literal escapes both again. Tags alternate a, b, a, b over the numbers 1 to 4.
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
    // Descending, the numbers run 4, 3, 2, 1, so window 3 to 4 gives 2 and 1. A window reaching
    // past the end, 4 to 6 of four rows, gives the one row there is and no error.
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

// The key fields follow the order fields in the order clause and break their ties, so that each
// row has one definite place. Fields named in notNull are spared the "is null" terms.
TSelectBuilder Keyset(TSelectBuilder select, std::vector<std::string> keys, std::vector<std::string> notNull = {})
{
    select.KeyFields = std::move(keys);
    select.NotNullFields = std::move(notNull);
    return select;
}

// The values stand in the order of the order clause: one for each order field, then one for each
// key field. With before set, the rows ahead of the bound are read instead of those behind it.
TSelectBuilder Bounded(TSelectBuilder select, bool before, TRow values)
{
    select.Bound = TOrderBound{before, std::move(values)};
    return select;
}

TFieldValue V(std::string text) { return {false, std::move(text)}; }
// A default-made value has to be the null one: the cases below expect "is null" in the text and no
// parameter for it.
const TFieldValue Null{};

// Gives the parameter values in the order in which their question marks stand in the text.
std::vector<std::string> ParamTexts(const TSelectBuilder& select)
{
    std::vector<std::string> texts;
    for (const TFbParam& param : select.Params())
        texts.push_back(param.Value.Data);
    return texts;
}

// Nullable order fields put nulls first when ascending; the first field's
// own range comes first so that an index on it can bound the reading.
TEST(SelectBuilder, WritesKeysetText)
{
    using Texts = std::vector<std::string>;
    struct Case {
        const char* what;
        TSelectBuilder select;
        const char* selectSql;
        // A value is sent once for each question mark, so x appears three times: in the range, in
        // the strict comparison and in the tie. A null in the bound is written as "is null" and
        // sends nothing.
        Texts params;
    };
    // Take the bound A = x, ID = 7 ascending. A row (y, 1) follows because y > x, and (x, 8)
    // follows through the tie on ID, while (x, 6) does not. The leading "A" >= ? takes no row away
    // that the rest would let through. After a null, every value that is not null follows, as do
    // the nulls with a greater ID.
    const Case cases[] = {
        {"key only, no bound", Window(Keyset(Select("T"), {"ID"}), 1, 4),
         R"(select * from "T" order by "ID" rows 1 to 4)", {}},
        {"key only, after", Window(Bounded(Keyset(Select("T"), {"ID"}), false, {V("7")}), 1, 4),
         R"(select * from "T" where ("ID" > ?) order by "ID" rows 1 to 4)", {"7"}},
        {"sort and key, after", Bounded(Keyset(Select("T", {"A"}), {"ID"}), false, {V("x"), V("7")}),
         R"(select * from "T" where ("A" >= ? and ("A" > ? or ("A" = ? and "ID" > ?))) order by "A", "ID")",
         {"x", "x", "x", "7"}},
        {"after a null, ascending", Bounded(Keyset(Select("T", {"A"}), {"ID"}), false, {Null, V("7")}),
         R"(select * from "T" where (("A" is not null or ("A" is null and "ID" > ?))) order by "A", "ID")", {"7"}},
        {"descending, nullable", Bounded(Keyset(Select("T", {"A"}, Descending), {"ID"}), false, {V("x"), V("7")}),
         R"(select * from "T" where (("A" <= ? or "A" is null) and (("A" < ? or "A" is null) or ("A" = ? and "ID" < ?))))"
         R"( order by "A" desc, "ID" desc)",
         {"x", "x", "x", "7"}},
        {"descending, not null",
         Bounded(Keyset(Select("T", {"A"}, Descending), {"ID"}, {"A"}), false, {V("x"), V("7")}),
         R"(select * from "T" where ("A" <= ? and ("A" < ? or ("A" = ? and "ID" < ?))) order by "A" desc, "ID" desc)",
         {"x", "x", "x", "7"}},
        {"after a null, descending", Bounded(Keyset(Select("T", {"A"}, Descending), {"ID"}), false, {Null, V("7")}),
         R"(select * from "T" where ("A" is null and ("A" is null and "ID" < ?)) order by "A" desc, "ID" desc)", {"7"}},
        {"before, with condition",
         Window(Bounded(Keyset(Where(Select("T", {"A"}), "B = 1"), {"ID"}), true, {V("x"), V("7")}), 1, 3),
         R"(select * from (select * from "T" where (B = 1) and (("A" <= ? or "A" is null) and (("A" < ? or "A" is null))"
         R"( or ("A" = ? and "ID" < ?))) order by "A" desc, "ID" desc rows 1 to 3) order by "A", "ID")",
         {"x", "x", "x", "7"}},
    };
    // Descending turns the key round too, hence "ID" < ?, and nulls then come last, so both
    // comparisons add "or is null" unless A is known as not null. Reading before a row runs the
    // order backwards inside, so that the window takes the three rows nearest the bound, and the
    // outer select puts those back into the table's order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.select.SelectSql(), c.selectSql);
        EXPECT_EQ(ParamTexts(c.select), c.params);
    }
    // Ordering by A and ID needs two values; a bound with one is refused while the text is being
    // written, before anything reaches a database.
    EXPECT_THROW(Bounded(Keyset(Select("T", {"A"}), {"ID"}), false, {V("7")}).SelectSql(), std::invalid_argument);
}

// Reading a table page by page, forwards from the last row read and
// backwards from the first, gives every row once in the table's order: ties
// of the sort field across a page's edge, nulls, both directions.
TEST(SelectBuilder, KeysetPagesCoverTheOrderedTable)
{
    std::string schema = "CREATE TABLE P (K1 INTEGER NOT NULL, K2 VARCHAR(3) NOT NULL, A VARCHAR(5),"
                         " N INTEGER NOT NULL, PRIMARY KEY (K1, K2));\n";
    // The values are chosen for ties and nulls: A is x in five rows and null in two, N is 5 in
    // four rows. With pages of two rows such a run has to cross a page's edge.
    const char* values[] = {"1,'a','x',5", "1,'b','x',5", "2,'a',NULL,4", "3,'a','x',5",  "3,'b','y',4",
                            "4,'a',NULL,3", "5,'a','x',3", "5,'c','w',5", "6,'a','x',1"};
    for (const char* row : values)
        schema += std::string("INSERT INTO P VALUES (") + row + ");\n";
    TestDatabase db(schema);
    IBConnection connection(db.location());
    // Runs a builder's text with its parameters and returns the four columns as raw field values.
    // A null stays a null this way, which matters because these rows are turned into bounds again.
    auto rowsOf = [&](const TSelectBuilder& select) {
        connection.Query.Close();
        connection.Query.SetSQL(select.SelectSql());
        connection.Query.SetSelectParams(select.Params());
        connection.Query.Open();
        std::vector<TRow> rows;
        for (; !connection.Query.Eof(); connection.Query.Next())
            rows.push_back({connection.Query.Value(connection.Query.CurrentRow(), 0),
                            connection.Query.Value(connection.Query.CurrentRow(), 1),
                            connection.Query.Value(connection.Query.CurrentRow(), 2),
                            connection.Query.Value(connection.Query.CurrentRow(), 3)});
        return rows;
    };
    // The bound of a row: its order field, then the key.
    struct Order {
        const char* field;
        int column;
        TSortDirection direction;
        std::vector<std::string> notNull;
    } orders[] = {
        {"A", 2, Ascending, {}}, {"A", 2, Descending, {}}, {"N", 3, Descending, {"N"}}, {"N", 3, Ascending, {"N"}}};
    for (const Order& order : orders) {
        SCOPED_TRACE(std::string(order.field) + (order.direction == Descending ? " desc" : " asc"));
        // Without bound or window this reads the whole table at once; its order is what both ways
        // of paging are measured against.
        const TSelectBuilder whole = Keyset(Select("P", {order.field}, order.direction), {"K1", "K2"}, order.notNull);
        const std::vector<TRow> all = rowsOf(whole);
        // An assertion that ends the test, because all.back() below needs at least one row.
        ASSERT_EQ(all.size(), std::size(values));
        // For the row 3, a, x, 5 ordered by A this gives x, 3, a.
        auto boundOf = [&](const TRow& row) { return TRow{row[order.column], row[0], row[1]}; };
        std::vector<TRow> forwards = rowsOf(Window(whole, 1, 2));
        // Each round asks for the two rows behind the last one held, until a page comes back
        // empty. Ordered by A ascending the pages are 2a 4a, 5c 1a, 1b 3a, 5a 6a and 3b, written
        // as K1 and K2, so the run of x is cut twice.
        for (size_t read = forwards.size(); read > 0;) {
            std::vector<TRow> page = rowsOf(Window(Bounded(whole, false, boundOf(forwards.back())), 1, 2));
            forwards.insert(forwards.end(), page.begin(), page.end());
            read = page.size();
        }
        EXPECT_EQ(forwards, all);
        // Starts with the last row itself, since a bound does not include its own row: one row and
        // four pages of two make nine, then an empty page ends the loop.
        std::vector<TRow> backwards{all.back()};
        for (size_t read = 1; read > 0;) {
            std::vector<TRow> page = rowsOf(Window(Bounded(whole, true, boundOf(backwards.front())), 1, 2));
            // A page read backwards already stands in the table's order, so it goes in front as a
            // whole, and its first row is the next bound.
            backwards.insert(backwards.begin(), page.begin(), page.end());
            read = page.size();
        }
        EXPECT_EQ(backwards, all);
    }
}

// Only columns whose comparison agrees with their order and whose values
// come back exactly may bound a keyset; each read from the catalogue.
TEST(SelectBuilder, BoundsOnlyWhereOrderAndValueAreExact)
{
    // Among scaled numbers the line runs between 9 digits, stored in 32 bits, and 10 digits,
    // stored in 64. Among texts the collation decides: the plain ones pass, while the language and
    // UNICODE ones do not; those ending in CI, for example, treat a and A as equal.
    struct Case {
        const char* type;
        bool exact;
    } cases[] = {
        {"SMALLINT", true},
        {"INTEGER", true},
        {"NUMERIC(4, 1)", true},
        {"DECIMAL(9, 2)", true},
        {"BIGINT", false},
        {"NUMERIC(10, 2)", false},
        {"DECIMAL(18, 4)", false},
        {"DATE", true},
        {"TIME", true},
        {"TIMESTAMP", true},
        {"CHAR(4)", true},
        {"VARCHAR(4)", true},
        {"VARCHAR(4) CHARACTER SET UTF8 COLLATE UTF8", true},
        {"VARCHAR(4) CHARACTER SET UTF8 COLLATE UCS_BASIC", true},
        {"VARCHAR(4) CHARACTER SET NONE", true},
        {"VARCHAR(4) CHARACTER SET OCTETS", true},
        {"VARCHAR(4) CHARACTER SET ISO8859_1", true},
        {"DOUBLE PRECISION", false},
        {"FLOAT", false},
        {"BOOLEAN", false},
        {"BLOB SUB_TYPE TEXT", false},
        {"INTEGER[3]", false},
        {"VARCHAR(4) CHARACTER SET UTF8 COLLATE UNICODE", false},
        {"CHAR(4) CHARACTER SET UTF8 COLLATE UNICODE_CI", false},
        {"VARCHAR(4) CHARACTER SET UTF8 COLLATE UNICODE_CI", false},
        {"VARCHAR(4) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI", false},
        {"VARCHAR(4) CHARACTER SET ISO8859_1 COLLATE DE_DE", false},
    };
    std::string schema = "CREATE TABLE T (ID INTEGER";
    // Column C0 has the type of case 0, C1 that of case 1 and so on. ID stands before them, which
    // is why case i is found at Columns[i + 1] and the table has one column more than there are
    // cases.
    for (size_t i = 0; i < std::size(cases); ++i)
        schema += ", C" + std::to_string(i) + " " + cases[i].type;
    TestDatabase db(schema + ");");
    TIBDatabase database;
    database.SetDatabaseName(db.location());
    const TCatalogueRelation table = TCatalogue(database).Relation("T");
    ASSERT_EQ(table.Columns.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(BoundsExactly(table.Columns[i + 1].Type), cases[i].exact) << cases[i].type;
}

TEST(ConversionSelect, EveryNameIsQuotedAndAWrittenNameReadBack)
{
    // The column name carries a quote, a bracket and a comment mark. Only because its quote is
    // doubled does all of it stay inside one identifier and not end the cast early. A column
    // without a domain is cast to the type of the table's column, one with a domain to that
    // domain; the expressions ? and '5' go in as they are given.
    EXPECT_EQ(ConversionSelect("T\"X", {TConversionColumn{"A\") as y, gen_id(G, 1) --", {}}, {"B", "DPOS"}},
                               {"?", "'5'"}),
              "select cast(? as type of column \"T\"\"X\".\"A\"\") as y, gen_id(G, 1) --\"), cast('5' as \"DPOS\") "
              "from RDB$DATABASE");
    // An unquoted name is turned to upper case, as the server does. A quoted one loses its outer
    // quotes and has doubled quotes made single, its case unchanged. A lone quote has no closing
    // partner and comes back as it is.
    const struct {
        const char* written;
        const char* name;
    } cases[] = {{"code", "CODE"}, {"\"Code\"", "Code"}, {"\"a\"\"b\"", "a\"b"}, {"\"", "\""}};
    for (const auto& c : cases)
        EXPECT_EQ(IdentifierName(c.written), c.name) << c.written;
}

} // namespace
