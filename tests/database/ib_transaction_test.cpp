// Transactions: independence, what commit and rollback close, and what
// closing the connection does with them.

#include "ib_fixture.h"

#include "FaultInjection.h"

using testsupport::TestDatabase;
using Rows = std::vector<std::vector<std::string>>;

namespace {
// P takes the rows; GONE is there to be dropped.
const char* const kSchema = "CREATE TABLE P (ID INTEGER);\nCREATE TABLE GONE (ID INTEGER);\n";
}

TEST(IBTransaction, TwoTransactionsOnOneConnectionAreIndependent)
{
    TestDatabase db(kSchema);
    IBConnection c(db.location());
    TIBTransaction second;
    second.SetDefaultDatabase(&c.Database);
    TIBQuery reader;
    reader.SetTransaction(&second);
    EXPECT_EQ(reader.Database(), &c.Database);
    reader.SetSQL("SELECT COUNT(*) FROM P");

    c.Exec("INSERT INTO P VALUES (1)");
    reader.Open();
    EXPECT_EQ(reader.Fields(0).DisplayText(), "0"); // not committed yet
    reader.Close();

    c.Transaction.Commit();
    EXPECT_FALSE(c.Transaction.Active());
    // The commit concerns the first transaction alone. The second was started when reader was
    // first opened, and closing reader did not end it.
    EXPECT_TRUE(second.Active());
    reader.Open();
    EXPECT_EQ(reader.Fields(0).DisplayText(), "0"); // a snapshot from before the commit
    second.Rollback();
    EXPECT_FALSE(reader.Active());

    c.Exec("INSERT INTO P VALUES (2)");
    reader.Open(); // starts `second` anew
    // Row 1 is committed by now and visible to the new snapshot; row 2 is still pending in the
    // other transaction, so the count is 1.
    EXPECT_EQ(reader.Fields(0).DisplayText(), "1");
    // Rolling back the first transaction must close nothing that belongs to the second.
    c.Transaction.Rollback();
    EXPECT_TRUE(reader.Active());
    EXPECT_TRUE(second.Active());
}

TEST(IBTransaction, CommitClosesItsDataSetsAndReleasesTheirStatements)
{
    TestDatabase db(kSchema + std::string("INSERT INTO GONE VALUES (1);\n"));
    IBConnection c(db.location());
    TIBTable table;
    table.SetDatabase(&c.Database); // works in the connection's default transaction
    table.SetTableName("GONE");
    c.Query.SetSQL("SELECT * FROM GONE");
    c.Query.Open();
    table.Open();

    // The counterpart: a query on the same connection but in another transaction, which the commit
    // must leave open.
    TIBTransaction other;
    other.SetDefaultDatabase(&c.Database);
    TIBQuery elsewhere;
    elsewhere.SetTransaction(&other);
    elsewhere.SetSQL("SELECT * FROM P");
    elsewhere.Open();

    c.Transaction.Commit();
    EXPECT_FALSE(c.Query.Active());
    EXPECT_FALSE(table.Active());
    EXPECT_TRUE(elsewhere.Active());
    elsewhere.Close();

    // A statement still prepared on GONE would keep it from being dropped.
    elsewhere.SetSQL("DROP TABLE GONE");
    elsewhere.ExecSQL();
    // The drop ran in the second transaction and shows in the table list once that is committed.
    other.Commit();
    EXPECT_EQ(c.Database.GetTableNames(), (std::vector<std::string>{"P"}));
}

// The names read in a given transaction are those of its snapshot; their
// statements, kept prepared, read each new transaction's view and keep no
// table from being dropped.
TEST(IBTransaction, CatalogueReadInATransactionSeesItsSnapshot)
{
    TestDatabase db(kSchema);
    IBConnection c(db.location());
    TIBTransaction request;
    request.SetDefaultDatabase(&c.Database);
    request.SetReadOnly(true);
    const std::vector<std::string> before{"P", "GONE"};
    EXPECT_EQ(c.Database.GetTableNames(request), before);
    // Reading names in a given transaction starts it if need be and leaves it running, so later
    // reads see the same snapshot.
    EXPECT_TRUE(request.Active());
    EXPECT_EQ(c.Database.GetFieldNames("P", request), std::vector<std::string>{"ID"});

    IBConnection other(db.location());
    other.Exec("CREATE TABLE ADDED (ID INTEGER)");
    other.Transaction.Commit();
    // Dropped while the request's transaction is still open and has already read the names.
    other.Exec("DROP TABLE GONE");
    other.Transaction.Commit();
    EXPECT_EQ(c.Database.GetTableNames(request), before);
    // Ends the snapshot. The next read starts the transaction again and finds both changes.
    request.Rollback();
    EXPECT_EQ(c.Database.GetTableNames(request), (std::vector<std::string>{"P", "ADDED"}));

    c.Database.Close();
    EXPECT_EQ(c.Database.GetTableNames(request), (std::vector<std::string>{"P", "ADDED"})); // connects again
}

TEST(IBTransaction, OrdinaryCloseCommitsAndForcedCloseDropsEverything)
{
    TestDatabase db(kSchema);
    {
        IBConnection c(db.location());
        c.Exec("INSERT INTO P VALUES (1)");
        c.Query.SetSQL("SELECT * FROM P");
        c.Query.Open();
        // Nobody called Commit, so row 1 can only have been stored by this close.
        c.Database.Close();
        EXPECT_FALSE(c.Database.Connected());
        EXPECT_FALSE(c.Transaction.Active());
        EXPECT_FALSE(c.Query.Active());

        c.Exec("INSERT INTO P VALUES (2)"); // connects again
        EXPECT_TRUE(c.Database.Connected());
        c.Query.SetSQL("SELECT * FROM P");
        c.Query.Open();
        c.Database.ForceClose();
        EXPECT_FALSE(c.Database.Connected());
        EXPECT_FALSE(c.Transaction.Active());
        EXPECT_FALSE(c.Query.Active());
    }
    IBConnection check(db.location());
    // Row 2 is expected as well, so on a connection that still works the forced close keeps the
    // pending insert while it closes the components.
    EXPECT_EQ(check.Rows("SELECT ID FROM P ORDER BY ID"), (Rows{{"1"}, {"2"}}));
}

TEST(IBTransaction, RollbackDefaultActionOnClose)
{
    TestDatabase db(kSchema);
    {
        IBConnection c(db.location());
        // With this action the close that comes with destruction undoes the pending insert, so the
        // table is expected to be empty.
        c.Transaction.SetDefaultAction(TTransactionAction::taRollback);
        c.Exec("INSERT INTO P VALUES (1)");
    } // destroying the connection closes it
    IBConnection check(db.location());
    EXPECT_TRUE(check.Rows("SELECT ID FROM P").empty());
}

TEST(IBTransaction, ComponentsMayDieInAnyOrder)
{
    TestDatabase db(kSchema);
    // Held by pointers of their own so that the test can choose the order of destruction. The
    // components refer to each other without owning each other.
    auto database = std::make_unique<TIBDatabase>();
    auto transaction = std::make_unique<TIBTransaction>();
    auto query = std::make_unique<TIBQuery>();
    database->SetDatabaseName(db.location());
    transaction->SetDefaultDatabase(database.get());
    query->SetTransaction(transaction.get());
    query->SetSQL("SELECT * FROM P");
    query->Open();

    // The database goes first, while the other two still point to it. Both must have forgotten it
    // afterwards, or their next use would touch freed memory.
    database.reset(); // closes the query, commits the transaction
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(query->Database(), nullptr);
    EXPECT_EQ(transaction->DefaultDatabase(), nullptr);
    transaction.reset();
    EXPECT_EQ(query->Transaction(), nullptr);
    // A query reaches its database through its transaction; with both gone, Open has to fail with
    // an error.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { query->Open(); }), "Database not assigned");
}

// The fault seam: a failure "before" leaves the call unmade, "after" makes it
// and then loses the answer; each fires once.
TEST(IBTransaction, FaultSeamFailsTheChosenCallBeforeOrAfterIt)
{
    TestDatabase db(kSchema);
    IBConnection c(db.location());
    const std::string lost = "Error reading data from the connection";

    // The count picks the second commit from here on: the commit of row 1 goes through, and that
    // of row 2 is carried out but reported as failed.
    fbfault::Arm("commit", 2, lost, fbfault::TWhen::After);
    c.Exec("INSERT INTO P VALUES (1)");
    c.Transaction.Commit();
    c.Exec("INSERT INTO P VALUES (2)");
    EXPECT_EQ(ErrorOf<EIBInterBaseError>([&] { c.Transaction.Commit(); }), lost);
    // The transaction counts as ended even though the answer was lost, so the next statement
    // starts a new one.
    EXPECT_FALSE(c.Transaction.Active());

    // Fails before the call is made, so row 3 never reaches the table.
    fbfault::Arm("execute", 1, lost, fbfault::TWhen::Before);
    EXPECT_EQ(ErrorOf<EIBInterBaseError>([&] { c.Exec("INSERT INTO P VALUES (3)"); }), lost);
    c.Exec("INSERT INTO P VALUES (4)"); // fired once
    c.Transaction.Commit();
    // The setting is not tied to the connection, so it is cleared here to keep later tests
    // unaffected.
    fbfault::Disarm();

    // Row 2 is there although its commit reported an error, and row 3 is not: the two kinds of
    // failure give the caller the same message but leave different data.
    EXPECT_EQ(c.Rows("SELECT ID FROM P ORDER BY ID"), (Rows{{"1"}, {"2"}, {"4"}}));
}
