// A statement prepared once and run for many rows: every run stores exactly
// its own values, whatever the lengths and NULLs of the runs before it.

#include "ib_fixture.h"

#include "IBPreparedStatement.h"

using testsupport::TestDatabase;

namespace {

TFieldValue Text(const std::string& text) { return TFieldValue{false, text}; }
const TFieldValue Null{true, {}};

} // namespace

TEST(IBPreparedStatement, EachRunStoresItsOwnValuesAsLengthsGrowAndShrink)
{
    // 8191 characters of up to four bytes in UTF8 make 32764 bytes, just under the 32765 that a
    // VARCHAR may hold.
    TestDatabase db("CREATE TABLE T (ID INTEGER, V VARCHAR(8191) CHARACTER SET UTF8, N NUMERIC(9,2), "
                    "M BLOB SUB_TYPE TEXT);");
    IBConnection c(db.location());
    // V goes from 1 byte to 40, back to 1, to NULL, then to 8191, and last to 5 bytes for three
    // characters. The memo of 70000 bytes is more than one blob segment can hold, which is at most
    // 65535.
    const std::vector<TRow> rows = {
        {Text("1"), Text("a"), Text("1.50"), Text("short memo")},
        {Text("2"), Text(std::string(40, 'b')), Text("-0.25"), Null},   // past the first room
        {Text("3"), Text("c"), Null, Text(std::string(70000, 'm'))},   // shorter again: no stale bytes
        {Text("4"), Null, Text("7.00"), Text("")},
        {Text("5"), Text(std::string(8191, 'd')), Text("12345.67"), Text("m")},
        {Text("6"), Text("\xC3\xA9t\xC3\xA9"), Text("0.00"), Null},
    };
    {
        // One statement serves all six rows, so each run meets whatever room and null marks the
        // run before it left behind.
        TIBPreparedStatement insert(c.Database, c.Transaction, "insert into T (ID, V, N, M) values (?, ?, ?, ?)");
        for (const TRow& row : rows)
            insert.Execute(row);
        c.Transaction.Commit();
    }
    const auto stored = c.Rows("select ID, V, N, M from T order by ID");
    ASSERT_EQ(stored.size(), rows.size());
    // ID only puts the stored rows in the order they were sent; the comparison starts at column 1.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t col = 1; col < 4; ++col) {
            const TFieldValue& sent = rows[r][col];
            // Rows gives NULL as empty text, so a NULL that was sent is compared with "".
            EXPECT_EQ(stored[r][col], sent.Null ? "" : sent.Data) << "row " << r + 1 << ", column " << col;
        }
}

TEST(IBPreparedStatement, AValueTooLongForAnyColumnIsRefusedAndTheNextRunStillWorks)
{
    TestDatabase db("CREATE TABLE T (V VARCHAR(10));");
    IBConnection c(db.location());
    TIBPreparedStatement insert(c.Database, c.Transaction, "insert into T (V) values (?)");
    // One byte more than the 32765 that any VARCHAR can take; the error must state the length. The
    // 11 characters further down are too long just for this column, and there the server's own
    // truncation error is expected.
    EXPECT_NE(ErrorOf<EDatabaseError>([&] { insert.Execute({Text(std::string(32766, 'x'))}); }).find("32766 bytes"),
              std::string::npos);
    EXPECT_NE(ErrorOf<EIBInterBaseError>([&] { insert.Execute({Text(std::string(11, 'y'))}); }).find("truncation"),
              std::string::npos);
    // The same statement object is used again after both failures, and the table must then hold
    // this row alone.
    insert.Execute({Text("fits")});
    c.Transaction.Commit();
    EXPECT_EQ(c.Rows("select V from T"), (std::vector<std::vector<std::string>>{{"fits"}}));
}
