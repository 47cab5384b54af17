// The catalogue reader on a real embedded database.

#include "Catalogue.h"
#include "DBErrors.h"
#include "IBDatabase.h"
#include "catalogue_fixture.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace {

// Shares one database and one reading of ORDERS among its tests, because creating them for each
// would be slow. Tests that need another relation, or rows added later, make their own TCatalogue
// on the shared connection. The reading in `orders` must stay unchanged, since the tests may run
// in any order.
class CatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        database = new testsupport::TestDatabase(kOrderBookSchema);
        connection = new TIBDatabase;
        connection->SetDatabaseName(database->location());
        TCatalogue catalogue(*connection);
        // The relation is stored apart from the catalogue, which ends with this function. It shows
        // the tables before any test has added rows.
        orders = new TCatalogueRelation(catalogue.Relation("ORDERS"));
    }
    // The connection goes before the database it is attached to.
    static void TearDownTestSuite()
    {
        delete orders;
        delete connection;
        delete database;
    }

    static testsupport::TestDatabase* database;
    static TIBDatabase* connection;
    static TCatalogueRelation* orders;
};

// gtest fills these in SetUpTestSuite, before the first test; they are static because each test
// gets a fixture object of its own.
testsupport::TestDatabase* CatalogueTest::database = nullptr;
TIBDatabase* CatalogueTest::connection = nullptr;
TCatalogueRelation* CatalogueTest::orders = nullptr;

// Comparing whole lists also proves that the view is not among the tables and that no system table
// slips in.
TEST_F(CatalogueTest, ListsTablesAndViewsApart)
{
    TCatalogue catalogue(*connection);
    EXPECT_EQ(catalogue.TableNames(), (std::vector<std::string>{"CUSTOMER", "ORDERS"}));
    EXPECT_EQ(catalogue.ViewNames(), (std::vector<std::string>{"BIG_ORDERS"}));
}

TEST_F(CatalogueTest, ColumnsInOrderWithTypesAsDdlWritesThem)
{
    struct Expected {
        const char* name;
        const char* domain;
        const char* type;
        const char* characterSet;
        bool notNull;
        const char* defaultValue;
        const char* computed;
    };
    // TOTAL is not marked NOT NULL because that rule belongs to its domain AMOUNT, whereas TAX
    // declares its own. GROSS has no declared type: the engine makes the sum of two NUMERIC(12, 2)
    // values a NUMERIC(18, 2). The segment size of NOTE is likewise the engine's default and not
    // written in the schema.
    const Expected expected[] = {
        {"ORDER_NO", "", "INTEGER", "", true, "", ""},
        {"CUSTOMER_ID", "", "INTEGER", "", false, "", ""},
        {"TOTAL", "AMOUNT", "NUMERIC(12, 2)", "", false, "", ""},
        {"TAX", "", "NUMERIC(12, 2)", "", true, "0", ""},
        {"GROSS", "", "NUMERIC(18, 2)", "", false, "", "(TOTAL + TAX)"},
        {"REF", "", "CHAR(6)", "ASCII", false, "", ""},
        {"NOTE", "", "BLOB SUB_TYPE TEXT SEGMENT SIZE 80", "", false, "", ""},
        {"QTY", "", "SMALLINT[3]", "", false, "", ""},
    };
    // The sizes must agree before the loop, or a short list would be read past its end.
    ASSERT_EQ(orders->Columns.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TCatalogueColumn& c = orders->Columns[i];
        // Names the column in each failure message, since the checks below are the same for every
        // row.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Name, expected[i].name);
        EXPECT_EQ(c.Domain, expected[i].domain);
        EXPECT_EQ(c.Type.Text, expected[i].type);
        EXPECT_EQ(c.Type.CharacterSet, expected[i].characterSet);
        EXPECT_EQ(c.Type.Collation, "");
        EXPECT_EQ(c.NotNull, expected[i].notNull);
        // The stored source includes the keyword, so the `default 0` of TAX is compared as 0 after
        // SourceBody has removed it.
        EXPECT_EQ(SourceBody(c.DefaultSource, "DEFAULT"), expected[i].defaultValue);
        EXPECT_EQ(c.ComputedSource, expected[i].computed);
    }
    // Columns 3 and 5 are TAX and REF. The comment of TAX also shows that the doubled quote of the
    // schema's SQL literal comes back as a single one.
    EXPECT_EQ(orders->Columns[3].Type.Precision, 12);
    EXPECT_EQ(orders->Columns[3].Type.Scale, 2);
    EXPECT_EQ(orders->Columns[5].Type.Length, 6);
    EXPECT_EQ(orders->Columns[3].Comment, "Tax, in the order's currency");
    EXPECT_EQ(orders->Comment, "Orders of customers");
}

// The schema gives NAME a collation but no character set. The reader has to supply UTF8 beside it,
// because a collation belongs to one character set.
TEST_F(CatalogueTest, CollationOutsideTheDefaultNamesItsCharacterSet)
{
    TCatalogue catalogue(*connection);
    TCatalogueRelation customer = catalogue.Relation("CUSTOMER");
    ASSERT_EQ(customer.Columns.size(), 2u);
    EXPECT_EQ(customer.Columns[1].Type.Text, "VARCHAR(30)");
    EXPECT_EQ(customer.Columns[1].Type.CharacterSet, "UTF8");
    EXPECT_EQ(customer.Columns[1].Type.Collation, "UNICODE_CI_AI");
}

TEST_F(CatalogueTest, DomainsAndGeneratorsTheTableUses)
{
    // The domain carries the NOT NULL rule, the default and the check that the column TOTAL does
    // not repeat.
    ASSERT_EQ(orders->Domains.size(), 1u);
    const TCatalogueDomain& amount = orders->Domains[0];
    EXPECT_EQ(amount.Name, "AMOUNT");
    EXPECT_EQ(amount.Type.Text, "NUMERIC(12, 2)");
    EXPECT_TRUE(amount.NotNull);
    EXPECT_EQ(SourceBody(amount.DefaultSource, "DEFAULT"), "0");
    EXPECT_EQ(SourceBody(amount.CheckSource, "CHECK"), "(value >= 0)");
    // Nothing but the trigger ORDERS_NUMBER ties this generator to the table, so finding it means
    // that the triggers were followed. Its name is also that of a column.
    ASSERT_EQ(orders->Generators.size(), 1u);
    EXPECT_EQ(orders->Generators[0].Name, "ORDER_NO");
}

// The primary key is expected before the foreign key. The table's check is listed apart from the
// keys, and the check of the domain AMOUNT must not be counted with it.
TEST_F(CatalogueTest, KeysWithReferencesAndRules)
{
    ASSERT_EQ(orders->Keys.size(), 2u);
    const TCatalogueKey& primary = orders->Keys[0];
    EXPECT_EQ(primary.Kind, "PRIMARY KEY");
    EXPECT_EQ(primary.Name, "ORDERS_PK");
    EXPECT_EQ(primary.Columns, (std::vector<std::string>{"ORDER_NO"}));
    const TCatalogueKey& foreign = orders->Keys[1];
    EXPECT_EQ(foreign.Kind, "FOREIGN KEY");
    EXPECT_EQ(foreign.Columns, (std::vector<std::string>{"CUSTOMER_ID"}));
    EXPECT_EQ(foreign.ReferencedTable, "CUSTOMER");
    EXPECT_EQ(foreign.ReferencedColumns, (std::vector<std::string>{"ID"}));
    EXPECT_EQ(foreign.UpdateRule, "CASCADE");
    EXPECT_EQ(foreign.DeleteRule, "CASCADE");
    ASSERT_EQ(orders->Checks.size(), 1u);
    EXPECT_EQ(orders->Checks[0].Name, "TAX_LIMIT");
    EXPECT_EQ(SourceBody(orders->Checks[0].Source, "CHECK"), "(TAX <= TOTAL)");
}

TEST_F(CatalogueTest, IndicesWithTheirKinds)
{
    struct Expected {
        const char* name;
        std::vector<std::string> columns;
        const char* expression;
        bool descending;
        bool active;
        const char* constraint;
    };
    // The rows are in order of name, not of creation: ORDERS_TOTAL was created before ORDERS_TAX.
    // The two indices that the engine made for keys bear the name of their constraint, and the
    // expression index has a source instead of columns.
    const Expected expected[] = {
        {"ORDERS_CUSTOMER", {"CUSTOMER_ID"}, "", false, true, "ORDERS_CUSTOMER"},
        {"ORDERS_PK", {"ORDER_NO"}, "", false, true, "ORDERS_PK"},
        {"ORDERS_REF_UPPER", {}, "(upper(REF))", false, true, ""},
        {"ORDERS_TAX", {"TAX"}, "", false, false, ""},
        {"ORDERS_TOTAL", {"TOTAL"}, "", true, true, ""},
    };
    ASSERT_EQ(orders->Indices.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TCatalogueIndex& x = orders->Indices[i];
        SCOPED_TRACE(x.Name);
        EXPECT_EQ(x.Name, expected[i].name);
        EXPECT_EQ(x.Columns, expected[i].columns);
        EXPECT_EQ(x.ExpressionSource, expected[i].expression);
        EXPECT_EQ(x.Descending, expected[i].descending);
        EXPECT_EQ(x.Active, expected[i].active);
        EXPECT_EQ(x.Constraint, expected[i].constraint);
    }
    // Positions 1 and 4 are ORDERS_PK and ORDERS_TOTAL: a primary key's index is unique, a plain
    // one is not.
    EXPECT_TRUE(orders->Indices[1].Unique);
    EXPECT_FALSE(orders->Indices[4].Unique);
}

// Selectivity is one divided by the number of distinct keys, so two orders with different numbers
// give 1 / 2 = 0.5. The engine does not update it on insert, hence the SET STATISTICS before the
// reading.
TEST_F(CatalogueTest, SelectivityAsTheEngineLastComputedIt)
{
    // The shared connection is closed while isql changes the database. The catalogue is then read
    // through the same object without an explicit open, as in SetUpTestSuite.
    connection->Close();
    database->isql("insert into CUSTOMER values (1, 'A'); insert into CUSTOMER values (2, 'B');"
                   "insert into ORDERS (ORDER_NO, CUSTOMER_ID, TOTAL) values (1, 1, 10);"
                   "insert into ORDERS (ORDER_NO, CUSTOMER_ID, TOTAL) values (2, 2, 20); commit;"
                   "set statistics index ORDERS_PK; commit;");
    TCatalogue catalogue(*connection);
    // Read anew, because `orders` dates from before these rows.
    TCatalogueRelation read = catalogue.Relation("ORDERS");
    // Makes sure that the figure below belongs to the primary key's index.
    ASSERT_EQ(read.Indices[1].Name, "ORDERS_PK");
    EXPECT_DOUBLE_EQ(read.Indices[1].Selectivity, 0.5);
}

// ORDERS_NUMBER comes before ORDERS_LOG, so the list is not sorted by name. The inactive trigger
// has to be listed as well.
TEST_F(CatalogueTest, TriggersWithEventPositionStateAndSource)
{
    ASSERT_EQ(orders->Triggers.size(), 2u);
    const TCatalogueTrigger& number = orders->Triggers[0];
    EXPECT_EQ(number.Name, "ORDERS_NUMBER");
    EXPECT_EQ(number.Event, "BEFORE INSERT");
    EXPECT_EQ(number.Position, 0);
    EXPECT_TRUE(number.Active);
    // Looks for the one telling expression instead of comparing the whole body, whose layout does
    // not matter here.
    EXPECT_NE(number.Source.find("gen_id(ORDER_NO, 1)"), std::string::npos) << number.Source;
    const TCatalogueTrigger& log = orders->Triggers[1];
    EXPECT_EQ(log.Name, "ORDERS_LOG");
    EXPECT_EQ(log.Event, "AFTER UPDATE OR DELETE");
    EXPECT_EQ(log.Position, 5);
    EXPECT_FALSE(log.Active);
}

TEST_F(CatalogueTest, ViewWithItsColumnsAndSource)
{
    TCatalogue catalogue(*connection);
    TCatalogueRelation view = catalogue.Relation("BIG_ORDERS");
    EXPECT_TRUE(view.View);
    ASSERT_EQ(view.Columns.size(), 2u);
    EXPECT_EQ(view.Columns[1].Name, "TOTAL");
    // The view declares no types; this one reaches it from the domain AMOUNT behind ORDERS.TOTAL.
    EXPECT_EQ(view.Columns[1].Type.Text, "NUMERIC(12, 2)");
    EXPECT_EQ(SourceBody(view.ViewSource, ""), "select ORDER_NO, TOTAL from ORDERS where TOTAL > 1000");
    EXPECT_FALSE(orders->View);
}

// FAIL reports a call that returns normally, and an exception of another type would escape the
// handler and fail the test too.
TEST_F(CatalogueTest, UnknownNameIsAClearError)
{
    TCatalogue catalogue(*connection);
    try {
        catalogue.Relation("NOSUCH");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Table or view not found: NOSUCH");
    }
}

// Uses a database of its own, since the order book has no quoted names, procedures or packages.
TEST(CatalogueNamesTest, UserTablesViewsProceduresAndColumnsInTheirOrder)
{
    testsupport::TestDatabase database(R"(
create table PARTS (ID integer, NAME varchar(20), NOTE varchar(20));
create table "stock items" ("qty" integer, AMOUNT integer);
create view CHEAP as select ID, NAME from PARTS;
set term ^;
create procedure LIST_PARTS returns (N integer) as begin suspend; end^
create package SHOP as begin procedure PACKED; end^
create package body SHOP as begin procedure PACKED as begin end end^
set term ;^
)");
    TIBDatabase connection;
    connection.SetDatabaseName(database.location());
    const TCatalogueNames names = TCatalogue(connection).Names();
    using TNames = std::vector<std::string>;
    // A quoted name keeps its case and its blank, while an unquoted one is stored in capitals.
    EXPECT_EQ(names.Tables, (TNames{"PARTS", "stock items"}));
    EXPECT_EQ(names.Views, (TNames{"CHEAP"}));
    // PACKED belongs to the package SHOP and must not appear among the procedures that stand
    // alone.
    EXPECT_EQ(names.Procedures, (TNames{"LIST_PARTS"}));
    // Tables and views share one map, and columns keep their order in the table: qty stays before
    // AMOUNT, and ID, NAME, NOTE follow the declaration.
    EXPECT_EQ(names.Columns, (std::map<std::string, TNames>{
                                 {"CHEAP", {"ID", "NAME"}}, {"PARTS", {"ID", "NAME", "NOTE"}}, {"stock items", {"qty", "AMOUNT"}}}));
}

// Firebird stores phase and actions in one number. After adding 1, the lowest bit is the phase (1
// for after) and each following pair of bits an action: 1 insert, 2 update, 3 delete. For 17 that
// is 18, binary 10 01 0: before, insert, then update. For 114 it is 115, binary 11 10 01 1: after,
// insert, update, delete.
TEST(TriggerEvent, PhaseAndEveryAction)
{
    const std::pair<int, const char*> cases[] = {
        {1, "BEFORE INSERT"},           {2, "AFTER INSERT"},
        {3, "BEFORE UPDATE"},           {6, "AFTER DELETE"},
        {17, "BEFORE INSERT OR UPDATE"}, {28, "AFTER UPDATE OR DELETE"},
        {114, "AFTER INSERT OR UPDATE OR DELETE"},
    };
    for (auto [type, text] : cases)
        EXPECT_EQ(TriggerEventText(type), text) << type;
}

} // namespace
