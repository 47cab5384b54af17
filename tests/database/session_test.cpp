/*
 * Checks how a session picks, keeps, changes and drops its connection as aliases, statements and
 * error messages reach it. The fixture makes two databases and an alias file; a test then builds a
 * session for one program kind, sets an alias, which connects, and looks at the state of
 * connection, transactions and data sets. Several tests repeat their steps for more than one kind,
 * since the kind decides how some failures are treated. Writes are read back by the database's
 * location instead of through the session, so that only committed rows count.
 */
#include "session_fixture.h"

#include "DBErrors.h"

#include <memory>

using testsupport::TestDatabase;

namespace {

// The tests rely on exactly these two rows: ID 1 is the key a later insert collides with, and ID 2
// is the row that gets updated. The view is there so that ListTables has something to leave out.
const char* const kSchema =
    "CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
    "INSERT INTO PARTS VALUES (1, 'bolt');\n"
    "INSERT INTO PARTS VALUES (2, 'nut');\n"
    "CREATE VIEW PART_NAMES AS SELECT NAME FROM PARTS;\n";

} // namespace

class SessionOnDatabase : public SessionTest {
protected:
    SessionOnDatabase()
    {
        // Upper is Stock's location in capitals, so /tmp/a.fdb would become /TMP/A.FDB. Missing
        // points to a file that the fixture does not create, which makes the attach fail.
        AliasFile("[Databases]\nStock = " + db.location() + "\nOther = " + other.location() +
                  "\nUpper = " + Upper(db.location()) + "\nMissing = " + program.file("none.fdb") + "\n");
    }
    static std::string Upper(std::string s)
    {
        // std::toupper is undefined for negative values other than EOF, so a plain char has to go
        // through unsigned char first.
        for (auto& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    std::unique_ptr<TChild_DataModule> Session(TSessionProgram program)
    {
        return std::make_unique<TChild_DataModule>(program);
    }

    TestDatabase db{kSchema};
    TestDatabase other{"CREATE TABLE OTHER_TABLE (X INTEGER);"};
};

TEST_F(SessionOnDatabase, StartsUnconnectedWithTheDummyAlias)
{
    auto s = Session(TSessionProgram::Dbscope);
    EXPECT_EQ(s->DatabaseAlias(), "*dummy*");
    EXPECT_EQ(s->GetDatabase(), "");
    EXPECT_FALSE(s->IBDatabase_Basic->Connected());
    EXPECT_FALSE(s->IBTransaction_Basic->InTransaction());
    EXPECT_FALSE(s->IBTransaction_Query_Basic->InTransaction());
    EXPECT_EQ(s->Query_DataSource->DataSet(), s->IBQuery_Basic.get());
    EXPECT_EQ(s->Table_DataSource->DataSet(), s->IBTable1.get());
}

TEST_F(SessionOnDatabase, ConnectsByAliasInEveryProgram)
{
    for (auto program : {TSessionProgram::Dbscope, TSessionProgram::Sqlbench, TSessionProgram::Datloader,
                         TSessionProgram::Webscope}) {
        SCOPED_TRACE(int(program));
        auto s = Session(program);
        // The alias file spells it Stock: the lookup ignores case, while DatabaseAlias() gives
        // back the spelling that was passed in.
        s->SetDatabaseAlias("stock");
        EXPECT_TRUE(s->IBDatabase_Basic->Connected());
        EXPECT_EQ(s->DatabaseAlias(), "stock");
        EXPECT_EQ(s->GetDatabase(), db.location());
        EXPECT_FALSE(s->IBTransaction_Basic->InTransaction()) << "the connect commits";
    }
}

TEST_F(SessionOnDatabase, UnknownAliasChangesOnlyTheAlias)
{
    auto s = Session(TSessionProgram::Dbscope);
    s->SetDatabaseAlias("Stock");
    s->SetDatabaseAlias("Nowhere");
    EXPECT_EQ(s->DatabaseAlias(), "Nowhere");
    // Alias and location now disagree: the name is Nowhere, but the session is still attached to
    // Stock.
    EXPECT_EQ(s->GetDatabase(), db.location());
    EXPECT_TRUE(s->IBDatabase_Basic->Connected());
}

TEST_F(SessionOnDatabase, SameAliasAgainOnlyCommitsTheBasicTransaction)
{
    auto s = Session(TSessionProgram::Dbscope);
    s->SetDatabaseAlias("Stock");
    // The query and the table hang on different transactions, which is why a commit of the basic
    // one can close the table and leave the query open.
    s->OpenQuery("select NAME from PARTS");
    s->IBTable1->SetTableName("PARTS");
    s->IBTable1->Open();
    ASSERT_TRUE(s->IBTransaction_Basic->InTransaction());

    s->SetDatabaseAlias("Stock");
    EXPECT_FALSE(s->IBTransaction_Basic->InTransaction());
    EXPECT_FALSE(s->IBTable1->Active()) << "the commit closes the table";
    EXPECT_TRUE(s->IBQuery_Basic->Active()) << "no reconnect: the query stays open";
}

TEST_F(SessionOnDatabase, LocationsDifferingInCaseAreOneDatabase)
{
    auto s = Session(TSessionProgram::Sqlbench);
    s->SetDatabaseAlias("Stock");
    s->OpenQuery("select NAME from PARTS");
    // Locations are compared without regard to case, so this counts as no change, and
    // GetDatabase() keeps the spelling it was first given.
    s->SetDatabaseAlias("Upper");
    EXPECT_TRUE(s->IBQuery_Basic->Active()) << "neither closed nor reattached";
    EXPECT_EQ(s->GetDatabase(), db.location());
}

TEST_F(SessionOnDatabase, SwitchingDatabasesClosesAndAttachesAnew)
{
    for (auto program : {TSessionProgram::Dbscope, TSessionProgram::Webscope}) {
        auto s = Session(program);
        s->SetDatabaseAlias("Stock");
        s->OpenQuery("select NAME from PARTS");
        s->SetDatabaseAlias("Other");
        EXPECT_FALSE(s->IBQuery_Basic->Active());
        EXPECT_TRUE(s->IBDatabase_Basic->Connected());
        EXPECT_EQ(*s->ListTables(), TStringList{"OTHER_TABLE"});
    }
}

TEST_F(SessionOnDatabase, DirectLocationWriteFailsTheAliasCheckExceptInDatloader)
{
    auto browser = Session(TSessionProgram::Dbscope);
    // Writing the location directly still connects, but the alias then reads as unknown.
    browser->SetDatabase(db.location());
    EXPECT_EQ(browser->DatabaseAlias(), "Unknown Database Alias");
    EXPECT_TRUE(browser->IBDatabase_Basic->Connected());

    // TChildDataModule is a different class from TChild_DataModule; here the location write leaves
    // the alias at its starting value.
    TChildDataModule loader;
    loader.SetDatabase(db.location());
    EXPECT_EQ(loader.IniDatabase(), "*dummy*");
    loader.SetIniDatabase("Stock");
    EXPECT_EQ(loader.IniDatabase(), "Stock");
}

TEST_F(SessionOnDatabase, RefusedAttachIsDroppedInEveryProgram)
{
    for (auto program : {TSessionProgram::Dbscope, TSessionProgram::Sqlbench, TSessionProgram::Datloader,
                         TSessionProgram::Webscope}) {
        SCOPED_TRACE(int(program));
        auto s = Session(program);
        // The failed attach does not reach the caller as an exception, so callers have to look at
        // Connected() afterwards.
        EXPECT_NO_THROW(s->SetDatabaseAlias("Missing"));
        EXPECT_FALSE(s->IBDatabase_Basic->Connected());
    }
}

TEST_F(SessionOnDatabase, OpenQueryWhenUnconnected)
{
    for (auto program : {TSessionProgram::Dbscope, TSessionProgram::Sqlbench}) {
        auto s = Session(program);
        s->SetDatabaseAlias("Missing");
        // For these two kinds the statement is dropped silently and the query stays closed;
        // Webscope below throws instead.
        EXPECT_NO_THROW(s->OpenQuery("select NAME from PARTS"));
        EXPECT_FALSE(s->IBQuery_Basic->Active());
    }
    auto web = Session(TSessionProgram::Webscope);
    web->SetDatabaseAlias("Missing");
    EXPECT_THROW(web->OpenQuery("select NAME from PARTS"), EIBInterBaseError) << "plain: attaches and fails";
}

TEST_F(SessionOnDatabase, OpenQueryRollsBackAndReportsTheSecondFailure)
{
    auto s = Session(TSessionProgram::Sqlbench);
    s->SetDatabaseAlias("Stock");
    s->OpenQuery("select NAME from PARTS order by ID");
    ASSERT_TRUE(s->IBQuery_Basic->Active());
    // Row 1, column 0: rows count from 0, so with ORDER BY ID this is the second part.
    EXPECT_EQ(s->IBQuery_Basic->DisplayText(1, 0), "nut");
    try {
        s->OpenQuery("select NOPE from PARTS");
        FAIL() << "no error";
    } catch (const EIBInterBaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Column unknown"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(s->IBQuery_Basic->Active());
}

TEST_F(SessionOnDatabase, ExecuteSqlCommitsAtOnce)
{
    for (auto program : {TSessionProgram::Sqlbench, TSessionProgram::Datloader}) {
        auto s = Session(program);
        s->SetDatabaseAlias("Stock");
        s->ExecuteSQL("update PARTS set NAME = 'washer' where ID = 2");
        EXPECT_FALSE(s->IBTransaction_Query_Basic->InTransaction());
        EXPECT_FALSE(s->IBQuery_Basic->Active());
        // ExecuteSQL ends by running a commit through the same query object, so the caller's
        // statement text is gone afterwards.
        EXPECT_EQ(s->IBQuery_Basic->SQL(), "commit");
        EXPECT_EQ(Column(db.location(), "select NAME from PARTS where ID = 2"), std::vector<std::string>{"washer"});
        // Puts the old name back; otherwise the second pass would find washer already there and
        // prove nothing.
        s->ExecuteSQL("update PARTS set NAME = 'nut' where ID = 2");
    }
}

TEST_F(SessionOnDatabase, RejectedStatementLeavesTheQueryTransactionUntilTheNextOpenQuery)
{
    auto s = Session(TSessionProgram::Sqlbench);
    s->SetDatabaseAlias("Stock");
    try {
        s->ExecuteSQL("insert into PARTS values (1, 'again')");
        FAIL() << "no error";
    } catch (const EIBInterBaseError& e) {
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(std::string(e.what()).rfind("violation of PRIMARY or UNIQUE KEY constraint", 0), 0u) << e.what();
    }
    EXPECT_TRUE(s->IBTransaction_Query_Basic->InTransaction());
    // OpenQuery works despite the transaction left active by the error, and the count of 2 shows
    // that the rejected row was not kept.
    s->OpenQuery("select count(*) from PARTS");
    EXPECT_EQ(s->IBQuery_Basic->DisplayText(0, 0), "2");
}

TEST_F(SessionOnDatabase, ExecuteSqlUnconnected)
{
    auto bench = Session(TSessionProgram::Sqlbench);
    EXPECT_NO_THROW(bench->ExecuteSQL("delete from PARTS")) << "the round trip fails silently";

    TChildDataModule loader;
    // An empty alias yields no location and raises EDatabaseError, while Missing yields one whose
    // attach fails with EIBInterBaseError.
    loader.SetIniDatabase("");
    EXPECT_THROW(loader.ExecuteSQL("delete from PARTS"), EDatabaseError) << "no location to connect to";
    loader.SetIniDatabase("Missing");
    EXPECT_THROW(loader.ExecuteSQL("delete from PARTS"), EIBInterBaseError);
    EXPECT_EQ(Column(db.location(), "select count(*) from PARTS"), std::vector<std::string>{"2"});
}

TEST_F(SessionOnDatabase, ListTablesLeavesOutViewsAndSystemTables)
{
    auto s = Session(TSessionProgram::Dbscope);
    s->SetDatabaseAlias("Stock");
    EXPECT_EQ(*s->ListTables(), TStringList{"PARTS"});
    EXPECT_EQ(s->GetDatabasePath("stock"), db.location());
}

TEST_F(SessionOnDatabase, HandleDatabaseErrorMatchesWholeMessagesOnly)
{
    auto s = Session(TSessionProgram::Dbscope);
    s->SetDatabaseAlias("Stock");
    // Near misses: a capital letter, a second line and a full stop each prevent a match. "Dataset
    // open" has no effect here because no data set is passed.
    const char* ignored[] = {"Unavailable database", "unavailable database\r\nsecond line", "unavailable database.",
                             "Dataset open", "something else"};
    for (const char* message : ignored) {
        SCOPED_TRACE(message);
        // The open transaction serves as a marker: a reconnect would end it, so finding it still
        // active means none took place.
        s->IBTransaction_Basic->StartTransaction();
        s->HandleDatabaseError(message, nullptr);
        EXPECT_TRUE(s->IBTransaction_Basic->InTransaction()) << "no reconnect";
        s->IBTransaction_Basic->Commit();
    }
    const char* reconnecting[] = {"unavailable database", "connection lost to database",
                                  "Error reading data from the connection", "connection shutdown"};
    for (const char* message : reconnecting) {
        SCOPED_TRACE(message);
        s->IBTransaction_Basic->StartTransaction();
        s->HandleDatabaseError(message, nullptr);
        EXPECT_FALSE(s->IBTransaction_Basic->InTransaction()) << "closed and attached again";
        EXPECT_TRUE(s->IBDatabase_Basic->Connected());
    }
}

TEST_F(SessionOnDatabase, UnassignedCodeReconnectsAndReopensTheDataSet)
{
    auto s = Session(TSessionProgram::Sqlbench);
    s->SetDatabaseAlias("Stock");
    s->OpenQuery("select NAME from PARTS order by ID");
    s->HandleDatabaseError("unassigned code", s->IBQuery_Basic.get());
    EXPECT_TRUE(s->IBDatabase_Basic->Connected());
    ASSERT_TRUE(s->IBQuery_Basic->Active()) << "reopened after the reconnect closed it";
    EXPECT_EQ(s->IBQuery_Basic->DisplayText(0, 0), "bolt");

    s->IBQuery_Basic->Close();
    // With a data set passed in, this message opens it again.
    s->HandleDatabaseError("Dataset open", s->IBQuery_Basic.get());
    EXPECT_TRUE(s->IBQuery_Basic->Active());
}

TEST_F(SessionOnDatabase, DestructionCommitsActiveTransactions)
{
    {
        auto s = Session(TSessionProgram::Dbscope);
        s->SetDatabaseAlias("Stock");
        s->IBTransaction_Basic->StartTransaction();
        // Moves the query to the basic transaction and calls ExecSQL directly, which leaves the
        // insert uncommitted, unlike ExecuteSQL.
        s->IBQuery_Basic->SetTransaction(s->IBTransaction_Basic.get());
        s->IBQuery_Basic->SetSQL("insert into PARTS values (3, 'pin')");
        s->IBQuery_Basic->ExecSQL();
    }
    // The session went out of scope above, so pin can be found only if its destructor committed.
    EXPECT_EQ(Column(db.location(), "select NAME from PARTS where ID = 3"), std::vector<std::string>{"pin"});
}
