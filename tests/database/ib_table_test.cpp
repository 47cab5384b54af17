// The table data set: the table list, sort order, editing with and without
// a primary key, and quoting of the names the layer writes.

#include "ib_fixture.h"

using testsupport::TestDatabase;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// KEYED is filled in the order 3, 1, 2, and its names sort as 2, 1, 3, so insertion order, key
// order and name order all differ and a wrong sort shows. The two rows of LOOSE are equal in every
// column.
const char* const kSchema =
    "CREATE TABLE KEYED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), AMOUNT NUMERIC(15,2),"
    " NOTE BLOB SUB_TYPE TEXT);\n"
    "CREATE TABLE LOOSE (NAME VARCHAR(20), AMOUNT NUMERIC(15,2), NOTE BLOB SUB_TYPE TEXT);\n"
    "INSERT INTO KEYED VALUES (3, 'c', 3, NULL);\nINSERT INTO KEYED VALUES (1, 'b', 1, 'one');\n"
    "INSERT INTO KEYED VALUES (2, 'a', 2, NULL);\n"
    "INSERT INTO LOOSE VALUES ('same', 1, NULL);\nINSERT INTO LOOSE VALUES ('same', 1, NULL);\n";

// The connection is declared before the table, so it is built first and destroyed last. The table
// holds pointers into it and must not outlive it by a change in the member order.
struct TableFixture {
    explicit TableFixture(const std::string& location, const std::string& name) : c(location)
    {
        table.SetDatabase(&c.Database);
        table.SetTransaction(&c.Transaction);
        table.SetTableName(name);
    }
    // The table's rows as another connection sees them once committed.
    Rows Committed(const std::string& sql)
    {
        // Commit throws when no transaction is active, hence the test. After a commit the table is
        // closed, so callers do this last.
        if (c.Transaction.Active())
            c.Transaction.Commit();
        // The second connection is made after the commit, so its transaction starts late enough to
        // see the rows.
        IBConnection other(c.Database.DatabaseName());
        return other.Rows(sql);
    }
    // FetchTo both reads on and tells whether the row exists, so the loop runs through the unread
    // chunks and ends after the last row. It leaves the whole table read.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> values;
        for (int row = 0; table.FetchTo(row); ++row)
            values.push_back(table.DisplayText(row, column));
        return values;
    }

    IBConnection c;
    TIBTable table;
};

} // namespace

TEST(IBTable, TableListLeavesOutViewsAndSystemTables)
{
    TestDatabase db("CREATE TABLE ZETA (ID INTEGER);\nCREATE TABLE \"odd name\" (ID INTEGER);\n"
                    "CREATE VIEW V AS SELECT ID FROM ZETA;\nCREATE TABLE ALPHA (ID INTEGER);\n");
    TableFixture f(db.location(), "ZETA");
    // The order is that of creation, not of the alphabet, with the view left out. The quoted name
    // keeps its small letters and its space.
    EXPECT_EQ(f.table.GetTableNames(), (std::vector<std::string>{"ZETA", "odd name", "ALPHA"}));
    EXPECT_TRUE(f.c.Database.Connected());
    EXPECT_FALSE(f.c.Transaction.Active()); // the list has its own transaction
}

TEST(IBTable, OrdersByIndexFieldNamesElseByPrimaryKey)
{
    TestDatabase db(kSchema);
    TableFixture f(db.location(), "KEYED");
    f.table.Open();
    EXPECT_EQ(f.table.FieldNames(), (std::vector<std::string>{"ID", "NAME", "AMOUNT", "NOTE"}));
    // The rows went in as 3, 1, 2, so this order can only come from the key.
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"1", "2", "3"}));

    // Setting the order on an open table reads it again at once and leaves it open.
    f.table.SetIndexFieldNames("NAME");
    EXPECT_TRUE(f.table.Active());
    EXPECT_EQ(f.Column(1), (std::vector<std::string>{"a", "b", "c"}));

    // A pending edit is posted before the table is read in the new order.
    f.table.Edit();
    f.table.FieldByName("NAME").SetAsString("z");
    // Blanks after the semicolon are allowed. The edited row was first by name, "a" with amount 2,
    // so ordering by amount puts its new name "z" between "b" and "c".
    f.table.SetIndexFieldNames("AMOUNT; NAME");
    EXPECT_EQ(f.table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(f.Column(1), (std::vector<std::string>{"b", "z", "c"}));

    f.table.Close();
    f.table.SetTableName("LOOSE");
    // Choosing another table forgets the sort order, whose fields the new table need not have.
    EXPECT_EQ(f.table.IndexFieldNames(), "");
    f.table.Open();
    EXPECT_EQ(f.table.FieldNames(), (std::vector<std::string>{"NAME", "AMOUNT", "NOTE"}));
    // The table is open again here, and its name cannot be changed until it is closed.
    EXPECT_THROW(f.table.SetTableName("KEYED"), EDatabaseError);
}

TEST(IBTable, EditsATableWithAPrimaryKey)
{
    TestDatabase db(kSchema);
    TableFixture f(db.location(), "KEYED");
    TIBTable& t = f.table;
    t.Open();
    // Longer than the 32765 bytes a VARCHAR can hold, so the note cannot pass as an ordinary text
    // value.
    std::string longNote(40000, 'n');

    t.Insert();
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    t.FieldByName("ID").SetAsInteger(4);
    // Holds both kinds of quote mark, which must reach the column unchanged.
    t.FieldByName("NAME").SetAsString("d\"quote'");
    t.FieldByName("AMOUNT").SetAsString("12.5");
    t.FieldByName("NOTE").SetAsString(longNote);
    t.Post();
    EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(t.FieldByName("AMOUNT").DisplayText(), "12.50"); // as the database stored it
    EXPECT_EQ(t.RecordCount(), 4);
    EXPECT_EQ(t.CurrentRow(), 0); // inserted before the row that was current

    // The new row took position 0, so the row that was current before the insert, ID 1, is the
    // next one.
    t.Next(); // ID 1
    t.Edit();
    t.FieldByName("NAME").Clear();
    t.FieldByName("NOTE").SetAsString("changed");
    t.FieldByName("AMOUNT").SetAsString("-0.5");
    t.Post();

    t.Next(); // ID 2: an edit cancelled
    t.Edit();
    t.FieldByName("NAME").SetAsString("never");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("NAME").DisplayText(), "a");

    t.Next(); // ID 3, the last row
    // No row follows the deleted one, so the row before it, ID 2, becomes current.
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.FieldByName("ID").DisplayText(), "2");

    // A pending insert counts as a row, 4 here, and Cancel takes it out again.
    t.Insert(); // an insert cancelled
    EXPECT_EQ(t.RecordCount(), 4);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 3);

    // Gathers the outcome of all the steps: ID 1 edited, ID 2 untouched by the cancelled edit, ID
    // 3 deleted, ID 4 inserted. The note of ID 2 is null, so its length and its first characters
    // both show as empty texts.
    EXPECT_EQ(f.Committed("SELECT ID, COALESCE(NAME, '<null>'), AMOUNT, CHAR_LENGTH(NOTE), SUBSTRING(NOTE FROM 1 FOR 7) FROM KEYED ORDER BY ID"),
              (Rows{{"1", "<null>", "-0.50", "7", "changed"}, {"2", "a", "2.00", "", ""},
                    {"4", "d\"quote'", "12.50", "40000", "nnnnnnn"}}));
    EXPECT_FALSE(t.Active()); // the commit closed it
}

TEST(IBTable, EditsATableWithoutAPrimaryKeyByDatabaseKey)
{
    TestDatabase db(kSchema);
    TableFixture f(db.location(), "LOOSE");
    TIBTable& t = f.table;
    t.Open();
    ASSERT_EQ(t.RecordCount(), 2); // two equal rows: only the database key tells them apart
    // Goes to the second of the twins. Were the edit to reach both, the rows expected at the end
    // would not come out.
    t.Last();
    t.Edit();
    t.FieldByName("NAME").SetAsString("other");
    t.FieldByName("NOTE").SetAsString("text");
    t.Post();
    t.Append();
    // AMOUNT and NOTE are not set and so are stored as null; COALESCE below shows the amount as
    // -1.00.
    t.FieldByName("NAME").SetAsString("new");
    t.Post();
    t.First();
    // Removes the twin that was not edited, which leaves "other" and "new".
    t.Delete();
    EXPECT_EQ(f.Committed("SELECT NAME, COALESCE(AMOUNT, -1), NOTE FROM LOOSE ORDER BY NAME"),
              (Rows{{"new", "-1.00", ""}, {"other", "1.00", "text"}}));
}

TEST(IBTable, AFailedPostKeepsTheRowForCorrection)
{
    TestDatabase db(kSchema);
    TableFixture f(db.location(), "KEYED");
    TIBTable& t = f.table;
    t.Open();
    t.Insert();
    t.FieldByName("ID").SetAsInteger(1);
    // Key 1 is already stored, so the server refuses the row.
    std::string m = ErrorOf<EIBInterBaseError>([&] { t.Post(); });
    EXPECT_EQ(m.rfind("violation of PRIMARY or UNIQUE KEY constraint", 0), 0u) << m;
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    // Only the key is put right. The row is still being inserted and the transaction still runs,
    // so a second Post is enough: 3 rows and 1 make 4.
    t.FieldByName("ID").SetAsInteger(9);
    t.Post();
    EXPECT_EQ(f.Committed("SELECT COUNT(*) FROM KEYED"), (Rows{{"4"}}));
}

TEST(IBTable, ATextLongerThanAColumnHoldsFailsThePostAndStoresNothing)
{
    // In OCTETS one character is one byte, so the declared length is also the limit in bytes, and
    // the largest a VARCHAR can have.
    TestDatabase db("CREATE TABLE WIDE (ID INTEGER NOT NULL PRIMARY KEY,"
                    " T VARCHAR(32765) CHARACTER SET OCTETS);\n");
    TableFixture f(db.location(), "WIDE");
    TIBTable& t = f.table;
    t.Open();
    t.Insert();
    t.FieldByName("ID").SetAsInteger(1);
    // Exactly at the limit, which must still be accepted.
    t.FieldByName("T").SetAsString(std::string(32765, 'a'));
    t.Post();
    // 65536 bytes once wrapped the length to 0 and stored an empty text.
    for (size_t length : {32766u, 65536u, 70000u}) {
        t.Insert();
        t.FieldByName("ID").SetAsInteger(2);
        t.FieldByName("T").SetAsString(std::string(length, 'b'));
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { t.Post(); }),
                  "A text value of " + std::to_string(length) + " bytes is longer than the 32765 bytes a column holds");
        EXPECT_EQ(t.State(), TDataSetState::dsInsert);
        // The refused row is still pending, so it has to be dropped before the next round inserts
        // its own.
        t.Cancel();
    }
    EXPECT_EQ(f.Committed("SELECT ID, CHAR_LENGTH(T) FROM WIDE"), (Rows{{"1", "32765"}}));
}

TEST(IBTable, RowsInsertedAndDeletedBeforeTheRestIsReadKeepEveryRowInItsPlace)
{
    // IDs are the even numbers 0 to 4998, so row n holds 2n and there is room for an odd ID
    // between two of them.
    TestDatabase db("CREATE TABLE MANY (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
                    "SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2500) DO BEGIN"
                    " INSERT INTO MANY VALUES (:I * 2, 'n' || (:I * 2)); I = I + 1; END END^\nSET TERM ;^\n");
    TableFixture f(db.location(), "MANY");
    f.table.Open();
    ASSERT_EQ(f.table.RecordCount(), 1000);
    // Rows count from 0, so row 3 is ID 6. All three changes happen in the first 1000 rows, while
    // 1500 are still unread.
    f.table.MoveTo(3);    // ID 6: deleted
    f.table.Delete();
    f.table.MoveTo(1);    // ID 2: edited
    f.table.Edit();
    f.table.FieldByName("NAME").SetAsString("changed");
    f.table.Post();
    // With ID 6 gone the rows run 0, 2, 4, 8, 10, 12, which makes ID 12 row 5.
    f.table.MoveTo(5);    // a new row before ID 12
    f.table.Insert();
    f.table.FieldByName("ID").SetAsInteger(11);
    f.table.FieldByName("NAME").SetAsString("new");
    f.table.Post();
    f.table.Last();
    // One row deleted and one inserted bring the count back to 2500.
    ASSERT_EQ(f.table.RecordCount(), 2500);
    const std::vector<std::string> ids = f.Column(0);
    const std::vector<std::string> names = f.Column(1);
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 7),
              (std::vector<std::string>{"0", "2", "4", "8", "10", "11", "12"}));
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"n0", "changed", "n4"}));
    // The deletion and the insertion cancel out this far down, so row 999 is ID 1998 again. The
    // next row is the first of the second chunk; had the changes shifted the place where reading
    // goes on, an ID would be missing or doubled here.
    EXPECT_EQ(ids[999], "1998");
    EXPECT_EQ(ids[1000], "2000");
    EXPECT_EQ(names.back(), "n4998");
    f.table.Prior();
    EXPECT_EQ(f.table.FieldByName("ID").AsInteger(), 4996);
}

TEST(IBTable, NamesTheLayerWritesAreQuoted)
{
    TestDatabase db("CREATE TABLE \"we\"\"ird\" (\"k\"\"ey\" INTEGER NOT NULL PRIMARY KEY, \"va l\" VARCHAR(5));\n"
                    "INSERT INTO \"we\"\"ird\" VALUES (1, 'x');\n");
    // The name is passed plain, with a single quote mark inside it. Doubling the mark and adding
    // the outer quotes is the layer's work; the SQL above shows the quoted form.
    TableFixture f(db.location(), "we\"ird");
    // The sort field has a space in it, so it needs quoting too and must not be split at the
    // space.
    f.table.SetIndexFieldNames("va l");
    f.table.Open();
    EXPECT_EQ(f.table.FieldNames(), (std::vector<std::string>{"k\"ey", "va l"}));
    // Edit, Post and Delete make the layer write the table and column names into statements that
    // change data, not just into the SELECT that Open needs.
    f.table.Edit();
    f.table.FieldByName("va l").SetAsString("y");
    f.table.Post();
    f.table.Delete();
    EXPECT_EQ(f.Committed("SELECT COUNT(*) FROM \"we\"\"ird\""), (Rows{{"0"}}));
}

TEST(IBTable, AQueryCannotBeModified)
{
    TestDatabase db(kSchema);
    IBConnection c(db.location());
    c.Query.SetSQL("SELECT * FROM KEYED");
    c.Query.Open();
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { c.Query.Edit(); }), "Cannot modify a read-only dataset");
    // The refused Edit left the data set browsing, so the field turns the value down with a
    // message of its own.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { c.Query.Fields(0).SetAsString("1"); }),
              "Dataset not in edit or insert mode");
}
