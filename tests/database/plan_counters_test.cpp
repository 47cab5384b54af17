// The plan of a prepared statement and the connection's page counters.
#include "DatabaseCounters.h"
#include "InfoAnswer.h"
#include "StatementPlan.h"
#include "ib_fixture.h"

namespace {

// The plans expected below depend on this schema: PARTS_NAME serves conditions on NAME, and the
// unnamed primary key gets the engine's own index name, RDB$PRIMARY1.
const char* const Schema =
    "CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));"
    "CREATE INDEX PARTS_NAME ON PARTS (NAME);"
    "INSERT INTO PARTS VALUES (1, 'bolt');"
    "INSERT INTO PARTS VALUES (2, 'nut');"
    "COMMIT;";

class PlanAndCounters : public ::testing::Test {
protected:
    PlanAndCounters() : connection(db.location()) { connection.Database.Open(); }
    std::string Plan(const std::string& sql) { return planner.Plan(sql); }

    // Members are built in this order and destroyed in reverse: the database file exists before
    // the connection is given its location, and the planner, which is handed connection.Database,
    // goes before the connection does.
    testsupport::TestDatabase db{Schema};
    IBConnection connection;
    TStatementPlanner planner{connection.Database};
};

TEST_F(PlanAndCounters, ThePlanIsTheEnginesWithoutRunningTheStatement)
{
    // A select inside a select has a plan line of its own, placed before the outer one and parted
    // from it by a line break. The insert of plain values and the create table read no table, so
    // their plan is empty text and not an error.
    const struct {
        const char* sql;
        const char* plan;
    } cases[] = {
        {"select * from PARTS where NAME = 'nut'", "PLAN (PARTS INDEX (PARTS_NAME))"},
        {"select * from PARTS order by ID", "PLAN (PARTS ORDER RDB$PRIMARY1)"},
        {"delete from PARTS where NAME = 'bolt'", "PLAN (PARTS INDEX (PARTS_NAME))"},
        {"select (select count(*) from PARTS) from RDB$DATABASE", "PLAN (PARTS NATURAL)\nPLAN (RDB$DATABASE NATURAL)"},
        {"insert into PARTS values (3, 'washer')", ""},
        {"create table OTHER (ID integer)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plan(c.sql), c.plan) << c.sql;
    EXPECT_EQ(connection.Rows("select count(*) from PARTS"), (std::vector<std::vector<std::string>>{{"2"}}));
    // Unquoted names are stored in upper case, hence 'OTHER'. A create table that had run and been
    // committed would show as a row here.
    EXPECT_EQ(connection.Rows("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'OTHER'"),
              (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST_F(PlanAndCounters, ThePlannersOpenTransactionSeesLaterChangesAndHoldsNoneBack)
{
    // The first call starts the planner's transaction, which stays open across the steps that
    // follow.
    EXPECT_EQ(Plan("select * from PARTS where NAME = 'nut'"), "PLAN (PARTS INDEX (PARTS_NAME))");
    // Read-only and read committed (isolation mode 2): it holds back no garbage collection.
    EXPECT_EQ(connection.Rows("select MON$ISOLATION_MODE, MON$READ_ONLY from MON$TRANSACTIONS "
                              "where MON$ATTACHMENT_ID = CURRENT_CONNECTION and MON$TRANSACTION_ID <> CURRENT_TRANSACTION"),
              (std::vector<std::vector<std::string>>{{"2", "1"}}));
    connection.Exec("drop index PARTS_NAME"); // the index the plan named is not in use
    // The engine carries out the drop at commit, so only after this line must the plan for the
    // same text change from the index to NATURAL.
    connection.Transaction.Commit();
    EXPECT_EQ(Plan("select * from PARTS where NAME = 'nut'"), "PLAN (PARTS NATURAL)");

    // The table is made by a second connection after the planner's transaction began. Read
    // committed lets that transaction see it as soon as the other has committed; a snapshot would
    // not.
    IBConnection other(db.location());
    other.Exec("create table LATER (ID integer)");
    other.Transaction.Commit();
    EXPECT_EQ(Plan("select * from LATER"), "PLAN (LATER NATURAL)");

    connection.Database.Close(); // ends the planner's transaction with the rest
    connection.Database.Open();
    // The transaction used before is gone with the closed connection, so this call works only if
    // the planner starts a new one.
    EXPECT_EQ(Plan("select * from LATER"), "PLAN (LATER NATURAL)");
}

TEST_F(PlanAndCounters, AStatementThatDoesNotPrepareRaisesTheServersError)
{
    const std::string message =
        ErrorOf<EIBInterBaseError>([&] { Plan("select * from NOSUCH"); });
    // The text looked for is the server's own wording, so the cause has to come through and not
    // just a general failure to prepare.
    EXPECT_NE(message.find("Table unknown"), std::string::npos) << message;
}

TEST_F(PlanAndCounters, CountersGrowWithTheConnectionsOwnWorkOnly)
{
    // The counters run on from whatever opening the connection cost, so the test compares readings
    // with each other and never with fixed numbers.
    const TDatabaseCounters start = ReadDatabaseCounters(connection.Database);
    connection.Rows("select * from PARTS");
    connection.Transaction.Commit(); // its snapshot would not let it update the other's rows
    const TDatabaseCounters afterSelect = ReadDatabaseCounters(connection.Database);
    // Fetches count page accesses, including those met from the cache, so they grow even when the
    // select needs no disk read.
    EXPECT_GT(afterSelect.Fetches, start.Fetches);

    IBConnection other(db.location());
    other.Exec("update PARTS set NAME = NAME || 'x'");
    other.Transaction.Commit();
    // Equality covers two things: the other connection's update is not counted here, and taking a
    // reading does not itself change the counters.
    EXPECT_EQ(ReadDatabaseCounters(connection.Database), afterSelect);

    connection.Exec("update PARTS set NAME = NAME || 'y'");
    connection.Transaction.Commit();
    // The subtraction leaves just the work done since afterSelect. The reading comes after the
    // commit because that is when the pages are written.
    const TDatabaseCounters afterUpdate = ReadDatabaseCounters(connection.Database) - afterSelect;
    EXPECT_GT(afterUpdate.Marks, 0);
    EXPECT_GT(afterUpdate.Writes, 0); // forced writes: the commit writes its pages
}

TEST(InfoAnswer, ReadsItemsAndGrowsItsBufferUntilTheAnswerFits)
{
    const std::string plan(3000, 'P');
    std::vector<unsigned> sizesAsked;
    // The lambda plays the server. It writes one item as a tag byte, a two-byte length with the
    // low byte first, the data and an end byte, so 3000 bytes of plan need 3004 bytes of buffer.
    const TInfoAnswer answer([&](unsigned size, unsigned char* buffer) {
        sizesAsked.push_back(size);
        if (size < plan.size() + 4) {
            buffer[0] = 2; // truncated
            return;
        }
        buffer[0] = 22;
        // 3000 is 0x0BB8, so the length goes out as B8 and then 0B.
        buffer[1] = plan.size() & 0xff;
        buffer[2] = plan.size() >> 8;
        std::copy(plan.begin(), plan.end(), buffer + 3);
        buffer[3 + plan.size()] = 1; // end
    });
    // The size doubles from 1024: 1024 and 2048 are below 3004 and get the truncated mark, 4096
    // holds the answer and ends the asking.
    EXPECT_EQ(sizesAsked, (std::vector<unsigned>{1024, 2048, 4096}));
    EXPECT_EQ(answer.Find(22), plan);
    // An item that the answer does not hold is found as empty text, without an exception.
    EXPECT_TRUE(answer.Find(5).empty());
}

TEST(InfoAnswer, IntegersAreLittleEndianAndSigned)
{
    // The lengths are given explicitly because a literal would otherwise end at its first zero
    // byte. The sign comes from the top bit of the last byte: four bytes of FF are -1, while
    // 0x80000000 in eight bytes stays positive, 2147483648.
    const struct {
        std::string bytes;
        std::int64_t value;
    } cases[] = {
        {std::string("\x2a", 1), 42},
        {std::string("\x01\x02\x00\x00", 4), 0x0201},
        {std::string("\xff\xff\xff\xff", 4), -1},
        {std::string("\x00\x00\x00\x80\x00\x00\x00\x00", 8), 0x80000000LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InfoInteger(c.bytes), c.value);
    // No bytes at all is an error and not zero, so an item missing from an answer cannot pass for
    // a count of 0.
    EXPECT_THROW(InfoInteger(""), EDatabaseError);
}

} // namespace
