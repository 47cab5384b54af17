// Reading results: display texts per column type, chunked fetching,
// navigation, statements and their errors.

#include "ib_fixture.h"

#include "DataSource.h"

#include <functional>
#include <memory>

using testsupport::TestDatabase;

namespace {

// One entry drives both halves of the type test: column, declaration and literal build the table
// and its first row, while display and type are what the field must then report. The literal is
// SQL text and carries its own quotes; display is the bare text. A further column type needs just
// one more line in the table below.
struct TypeCase {
    const char* column;
    const char* declaration;
    const char* literal;
    const char* display;
    TFieldType type;
};

// Column names must differ, because the test finds its fields by name; "V" and "N" are also looked
// up directly for size and scale. Several values sit at an edge: the lowest SMALLINT and BIGINT,
// the highest INTEGER, and a NUMERIC whose zero before the point must not get lost. CHAR(5)
// holding 'ab' is expected without its padding, and the text in "V" takes 13 bytes for 11
// characters.
const TypeCase kTypeCases[] = {
    {"S", "SMALLINT", "-32768", "-32768", TFieldType::ftSmallint},
    {"I", "INTEGER", "2147483647", "2147483647", TFieldType::ftInteger},
    {"B", "BIGINT", "-9223372036854775808", "-9223372036854775808", TFieldType::ftLargeint},
    {"N", "NUMERIC(15,2)", "-0.05", "-0.05", TFieldType::ftBCD},
    {"NZ", "NUMERIC(15,2)", "0", "0.00", TFieldType::ftBCD},
    {"D", "DECIMAL(9,3)", "12345.678", "12345.678", TFieldType::ftBCD},
    {"NS", "NUMERIC(4,1)", "12.5", "12.5", TFieldType::ftBCD},
    {"F", "FLOAT", "1.5", "1.5", TFieldType::ftFloat},
    {"DP", "DOUBLE PRECISION", "0.1", "0.1", TFieldType::ftFloat},
    {"C", "CHAR(5)", "'ab'", "ab", TFieldType::ftString},
    {"V", "VARCHAR(20)", "'h\xC3\xA9llo w\xC3\xB6rld'", "h\xC3\xA9llo w\xC3\xB6rld", TFieldType::ftString},
    {"DT", "DATE", "'2024-02-29'", "2024-02-29", TFieldType::ftDate},
    {"TM", "TIME", "'13:05:07.25'", "13:05:07.25", TFieldType::ftTime},
    {"TS", "TIMESTAMP", "'2024-02-29 23:59:00'", "2024-02-29 23:59:00", TFieldType::ftDateTime},
    {"BO", "BOOLEAN", "TRUE", "TRUE", TFieldType::ftBoolean},
    {"MEMO", "BLOB SUB_TYPE TEXT", "'line 1' || ASCII_CHAR(10) || 'line 2'", "line 1\nline 2", TFieldType::ftMemo},
    {"BIN", "BLOB SUB_TYPE BINARY", "x'00FF'", "(BLOB)", TFieldType::ftBlob},
};

// Row 1 takes every literal in the order the columns were declared. Row 2 names ID alone, so each
// tested column is left null there.
std::string TypeSchema()
{
    std::string columns, values;
    for (const TypeCase& c : kTypeCases) {
        // The separator is chosen by whether any text was gathered yet, so the first entry gets no
        // comma: "S SMALLINT, I INTEGER, ...".
        columns += std::string(columns.empty() ? "" : ", ") + c.column + " " + c.declaration;
        values += std::string(values.empty() ? "" : ", ") + c.literal;
    }
    return "CREATE TABLE T (ID INTEGER, " + columns + ");\nINSERT INTO T VALUES (1, " + values +
           ");\nINSERT INTO T (ID) VALUES (2);\n";
}

// Fills N with 0 up to rows - 1, so a query ordered by N has the value N in row N, counted from 0.
// The loop tests before it inserts: 3 rows hold 0, 1 and 2, and 0 rows would leave the table
// empty.
std::string NumbersSchema(int rows)
{
    // The block has semicolons inside it, so the script switches its terminator to ^ around the
    // block and back again afterwards.
    return "CREATE TABLE NUMS (N INTEGER);\nSET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " +
           std::to_string(rows) + ") DO BEGIN INSERT INTO NUMS VALUES (:I); I = I + 1; END END^\nSET TERM ;^\n";
}

} // namespace

// Row 1 is checked against the table of cases, then row 2 for nulls. The expectations do not stop
// the loop, and the trace names the column, so one run shows each type that fails.
TEST(IBQuery, EachColumnTypeHasItsDisplayTextAndNull)
{
    TestDatabase db(TypeSchema());
    IBConnection c(db.location());
    c.Query.SetSQL("SELECT * FROM T ORDER BY ID");
    c.Query.Open();
    for (const TypeCase& tc : kTypeCases) {
        SCOPED_TRACE(tc.column);
        TField& f = c.Query.FieldByName(tc.column);
        EXPECT_EQ(f.DataType(), tc.type);
        EXPECT_FALSE(f.IsNull());
        EXPECT_EQ(f.DisplayText(), tc.display);
    }
    // Size is the declared length of the column, not the length of the value in the current row.
    EXPECT_EQ(c.Query.FieldByName("V").Size(), 20);
    // Firebird itself describes the scale of NUMERIC(15,2) as -2; the field must give the digits
    // after the point as a positive number.
    EXPECT_EQ(c.Query.FieldByName("N").Scale(), 2);
    c.Query.Next();
    for (const TypeCase& tc : kTypeCases) {
        SCOPED_TRACE(tc.column);
        EXPECT_TRUE(c.Query.FieldByName(tc.column).IsNull());
        // A null shows as an empty text, just as an empty string would, so IsNull is needed to
        // tell the two apart.
        EXPECT_EQ(c.Query.FieldByName(tc.column).DisplayText(), "");
    }
}

TEST(IBQuery, LongTextBlobIsReadWhole)
{
    TestDatabase db("CREATE TABLE M (T BLOB SUB_TYPE TEXT);\nSET TERM ^;\n"
                    "EXECUTE BLOCK AS DECLARE B BLOB SUB_TYPE TEXT = ''; DECLARE I INTEGER = 0; BEGIN\n"
                    "  WHILE (I < 10) DO BEGIN B = B || LPAD('', 7000, 'abc'); I = I + 1; END\n"
                    "  INSERT INTO M VALUES (:B || '!'); END^\nSET TERM ;^\n");
    IBConnection c(db.location());
    std::string text = c.Rows("SELECT T FROM M").at(0).at(0);
    // Ten rounds of 7000 characters and the closing '!' make 70001, more than the 65535 a 16-bit
    // length can count. The size, the first characters and the last one together show that no
    // piece was lost at either end.
    EXPECT_EQ(text.size(), 70001u);
    EXPECT_EQ(text.substr(0, 6), "abcabc");
    EXPECT_EQ(text.back(), '!');
}

TEST(IBQuery, RowsArriveInChunksAsTheReaderAdvances)
{
    TestDatabase db(NumbersSchema(2500));
    IBConnection c(db.location());
    TDataSource source(&c.Query);
    std::vector<int> fetchedFrom;
    // The handler is in place before Open, yet the expected list below has no entry for the first
    // 1000 rows: this event reports later chunks only, with the row each one starts at.
    TSubscription link = source.Subscribe([&](const TDataEventInfo& e) {
        if (e.Event == TDataEvent::deRowsFetched)
            fetchedFrom.push_back(e.Row);
    });
    c.Query.SetSQL("SELECT N FROM NUMS ORDER BY N");
    c.Query.Open();
    EXPECT_EQ(c.Query.RecordCount(), 1000);
    EXPECT_FALSE(c.Query.AllFetched());
    // Rows count from 0, so 999 is the last row of the first chunk and reading it must fetch
    // nothing.
    EXPECT_EQ(c.Query.DisplayText(999, 0), "999");
    EXPECT_EQ(c.Query.RecordCount(), 1000);
    // Row 1500 lies past what was read, so asking for its text brings in rows 1000 to 1999 as a
    // whole chunk.
    EXPECT_EQ(c.Query.DisplayText(1500, 0), "1500");
    EXPECT_EQ(c.Query.RecordCount(), 2000);
    // The highest row is 2499. FetchTo reads on to look for row 2500, takes in the short last
    // chunk of 500, and answers false.
    EXPECT_FALSE(c.Query.FetchTo(2500));
    EXPECT_EQ(c.Query.RecordCount(), 2500);
    EXPECT_TRUE(c.Query.AllFetched());
    EXPECT_EQ(fetchedFrom, (std::vector<int>{1000, 2000}));
    // Asking for the value of a row past the end throws, where FetchTo merely answers false.
    EXPECT_THROW(c.Query.Value(2500, 0), EDatabaseError);
}

// The data set moves through three chunks (1000, 1000 and 500 rows) and drops each one as it
// enters the next. The checks after the loop show which rows can still be reached.
TEST(IBQuery, ForwardOnlyReadsEveryRowOnceAndHoldsOneChunk)
{
    TestDatabase db(NumbersSchema(2500));
    IBConnection c(db.location());
    c.Query.SetUniDirectional(true);
    c.Query.SetSQL("SELECT N, 'n' || N FROM NUMS ORDER BY N");
    c.Query.Open();
    std::string seen;
    long sum = 0;
    int rows = 0;
    // The counter doubles as the expected value: N starts at 0 and rises by one, so row 7 must
    // read 7 and 'n7'.
    for (; !c.Query.Eof(); c.Query.Next(), ++rows) {
        sum += c.Query.Fields(0).AsInteger();
        // Mismatches are gathered into one string instead of failing row by row, so a shifted
        // chunk gives one readable message, not hundreds.
        if (c.Query.Fields(1).DisplayText() != "n" + std::to_string(rows))
            seen += " " + c.Query.Fields(1).DisplayText();
    }
    EXPECT_EQ(rows, 2500);
    // The sum of 0 to 2499 is 3123750; a row skipped or read twice would change it or the row
    // count.
    EXPECT_EQ(sum, 2499L * 2500 / 2);
    EXPECT_EQ(seen, "") << "rows out of place";
    // The count covers the rows read so far, including those no longer held.
    EXPECT_EQ(c.Query.RecordCount(), 2500);
    EXPECT_EQ(c.Query.Fields(0).DisplayText(), "2499") << "the last row stays current at the end";
    // The last chunk starts at row 2000. Row 1999 belonged to the chunk before it and is gone, and
    // First fails for the same reason, since row 0 is no longer held.
    EXPECT_EQ(c.Query.DisplayText(2000, 0), "2000");
    EXPECT_THROW(c.Query.DisplayText(1999, 0), EDatabaseError);
    EXPECT_THROW(c.Query.First(), EDatabaseError);
}

TEST(IBQuery, NavigationWalksForwardAndBack)
{
    TestDatabase db(NumbersSchema(3));
    IBConnection c(db.location());
    c.Query.SetSQL("SELECT N FROM NUMS ORDER BY N");
    c.Query.Open();
    EXPECT_TRUE(c.Query.Bof());
    EXPECT_EQ(c.Query.RecNo(), 1);
    c.Query.Last();
    EXPECT_TRUE(c.Query.Eof());
    EXPECT_EQ(c.Query.Fields(0).AsInteger(), 2);
    // Last set Eof while leaving row 2 current. Stepping back must both move to row 1 and clear
    // the flag.
    c.Query.Prior();
    EXPECT_EQ(c.Query.CurrentRow(), 1);
    EXPECT_FALSE(c.Query.Eof());
    c.Query.First();
    // Prior on the first row stays there and raises Bof; it neither throws nor leaves the row.
    c.Query.Prior();
    EXPECT_TRUE(c.Query.Bof());
    EXPECT_EQ(c.Query.CurrentRow(), 0);
    // RecNo counts from 1 and CurrentRow from 0, so RecNo 3 is row 2, the last one. Next finds
    // nothing after it, sets Eof and keeps the row.
    c.Query.SetRecNo(3);
    c.Query.Next();
    EXPECT_TRUE(c.Query.Eof());
    EXPECT_EQ(c.Query.RecNo(), 3);

    c.Query.Close();
    c.Query.SetSQL("SELECT N FROM NUMS WHERE N < 0");
    c.Query.Open();
    EXPECT_TRUE(c.Query.IsEmpty());
    EXPECT_TRUE(c.Query.Eof());
    // With no rows there is no record number 1, so RecNo is 0. The fields still exist and read as
    // null, which lets a caller ask for them without testing for emptiness first.
    EXPECT_EQ(c.Query.RecNo(), 0);
    EXPECT_TRUE(c.Query.Fields(0).IsNull());
}

TEST(IBQuery, ServerErrorsKeepTheServersLines)
{
    TestDatabase db("CREATE TABLE P (ID INTEGER PRIMARY KEY);\n"
                    "CREATE TABLE CH (ID INTEGER, PID INTEGER REFERENCES P (ID));\n"
                    "INSERT INTO P VALUES (1);\n");
    IBConnection c(db.location());
    // The constraints in the schema have no names, so the server makes them up. Each message is
    // therefore compared in two parts, the text before the generated name and the text after it.
    struct Case {
        const char* sql;
        const char* start;
        const char* rest;
    } cases[] = {
        {"INSERT INTO P VALUES (1)", "violation of PRIMARY or UNIQUE KEY constraint \"",
         "\" on table \"P\"\r\nProblematic key value is (\"ID\" = 1)"},
        {"INSERT INTO CH VALUES (1, 99)", "violation of FOREIGN KEY constraint \"",
         "\" on table \"CH\"\r\nForeign key reference target does not exist\r\nProblematic key value is (\"PID\" = 99)"},
        {"selec 1 from P", "Dynamic SQL Error\r\nSQL error code = -104\r\nToken unknown - line 1, column 1\r\nselec",
         ""},
        {"select * from NOSUCH", "Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\nNOSUCH\r\nAt line 1, column 15",
         ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.sql);
        std::string m = ErrorOf<EIBInterBaseError>([&] { c.Exec(tc.sql); });
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the message begins with this text.
        EXPECT_EQ(m.rfind(tc.start, 0), 0u) << m;
        EXPECT_GE(m.size(), std::string(tc.rest).size());
        // An empty rest equals the empty tail of the message, so the last two cases are decided by
        // their start alone.
        EXPECT_EQ(m.substr(m.size() - std::string(tc.rest).size()), tc.rest) << m;
    }
    // A failed statement leaves its transaction active.
    EXPECT_TRUE(c.Transaction.Active());
    try {
        c.Exec("INSERT INTO P VALUES (1)");
    } catch (const EIBInterBaseError& e) {
        EXPECT_EQ(e.IBErrorCode(), 335544665L); // unique key violation
    }
}

TEST(IBQuery, OneFinalPeriodIsRemoved)
{
    // Each line loses one final period at most, so "second.." keeps one. The lines are joined with
    // CR LF, and no line break follows the last.
    EXPECT_EQ(EIBInterBaseError::JoinMessageLines({"first.", "second.."}), "first.\r\nsecond.");
    EXPECT_EQ(EIBInterBaseError::JoinMessageLines({"only"}), "only");
    EXPECT_EQ(EIBInterBaseError::JoinMessageLines({}), "");
}

TEST(IBQuery, LayerErrorsAreOfTheLayersKind)
{
    TestDatabase db("CREATE TABLE P (ID INTEGER);");
    IBConnection c(db.location());
    // This has to come first: no statement has run yet, so no transaction has been started that
    // Commit could end.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { c.Transaction.Commit(); }), "Transaction is not active");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { c.Exec("SELECT * FROM P"); }),
              "The statement returns rows: open it instead of executing it");
    // A text of nothing but spaces and line breaks counts as empty and is refused with a message
    // of the layer's own.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { c.Exec("  \r\n "); }), "The SQL text is empty");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { c.Rows("INSERT INTO P VALUES (1)"); }),
              "The statement returns no rows: execute it instead of opening it");

    IBConnection nowhere("");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { nowhere.Exec("INSERT INTO P VALUES (1)"); }), "Database name is missing");
    EXPECT_FALSE(nowhere.Database.Connected());
}

TEST(IBQuery, CommitStatementEndsTheTransactionInsideTheClient)
{
    TestDatabase db("CREATE TABLE P (ID INTEGER);");
    IBConnection c(db.location());
    c.Exec("INSERT INTO P VALUES (1)");
    ASSERT_TRUE(c.Transaction.Active());
    // A second data set in the same transaction. It shows that a commit given as SQL text closes
    // the transaction's other data sets too, as a call to Commit would.
    TIBQuery reader;
    reader.SetTransaction(&c.Transaction);
    reader.SetSQL("SELECT ID FROM P");
    reader.Open();
    c.Exec("commit");
    EXPECT_FALSE(c.Transaction.Active());
    EXPECT_FALSE(reader.Active());
    // The statement's text survives the end of its own transaction.
    EXPECT_EQ(c.Query.SQL(), "commit");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { c.Transaction.Commit(); }), "Transaction is not active");

    // The next statement starts a new transaction; "rollback" ends that one.
    c.Exec("INSERT INTO P VALUES (2)");
    EXPECT_TRUE(c.Transaction.Active());
    c.Exec("rollback");
    EXPECT_FALSE(c.Transaction.Active());

    // A separate connection sees committed rows only: 1 was committed by statement, 2 was rolled
    // back.
    IBConnection other(db.location());
    EXPECT_EQ(other.Rows("SELECT ID FROM P"), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST(IBQuery, ExecuteProcedureWithOutputRuns)
{
    TestDatabase db("SET TERM ^;\nCREATE PROCEDURE TWICE (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X * 2; END^\n"
                    "SET TERM ;^\nCREATE TABLE P (ID INTEGER);\n");
    IBConnection c(db.location());
    // Both statements give back values, yet they must run through Exec and not be refused like the
    // SELECT in the layer error test. The count afterwards shows that the insert took place.
    c.Exec("EXECUTE PROCEDURE TWICE 4");
    c.Exec("INSERT INTO P VALUES (1) RETURNING ID");
    EXPECT_EQ(c.Rows("SELECT COUNT(*) FROM P").at(0).at(0), "1");
}

// A data set that keeps its rows outlives the end of its transaction or
// connection with the rows read so far, however that end comes; one that
// does not keep them closes, and one read to its end has left nothing unread.
TEST(IBQuery, AQueryKeepingItsRowsStaysOpenWithThemWhenItsTransactionEnds)
{
    // More rows than one chunk, so that a query merely opened has 500 left unread when the
    // transaction ends.
    TestDatabase db(NumbersSchema(1500));
    // Each entry pairs a label for the trace with one way to end the transaction; the same
    // expectations must hold after all of them.
    const struct {
        const char* end;
        std::function<void(IBConnection&)> action;
    } ends[] = {
        {"Commit", [](IBConnection& c) { c.Transaction.Commit(); }},
        {"Rollback", [](IBConnection& c) { c.Transaction.Rollback(); }},
        {"commit statement", [](IBConnection& c) { c.Exec("commit"); }},
        {"rollback statement", [](IBConnection& c) { c.Exec("rollback"); }},
        {"closed connection", [](IBConnection& c) { c.Database.Close(); }},
        {"forced close", [](IBConnection& c) { c.Database.ForceClose(); }},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.end);
        // Each round gets its own connection, because some of the actions close it. The queries
        // are declared after it and so are destroyed before it.
        IBConnection c(db.location());
        TIBQuery partly, whole, plain;
        for (TIBQuery* query : {&partly, &whole, &plain}) {
            query->SetTransaction(&c.Transaction);
            query->SetSQL("SELECT N FROM NUMS ORDER BY N");
        }
        partly.SetKeepsRows(true);
        whole.SetKeepsRows(true);
        partly.Open();
        whole.Open();
        // This one has all 1500 rows before the end comes, while partly has just its first chunk
        // and plain keeps the default setting.
        whole.FetchAll();
        plain.Open();
        end.action(c);

        EXPECT_FALSE(plain.Active());
        ASSERT_TRUE(partly.Active());
        EXPECT_EQ(partly.RecordCount(), 1000);
        EXPECT_TRUE(partly.ReadingEnded());
        EXPECT_TRUE(partly.AllFetched()) << "nothing more to read";
        // Row 1200 exists in the table but was not read in time, so the answer is false and not an
        // attempt to read from an ended transaction.
        EXPECT_FALSE(partly.FetchTo(1200));
        EXPECT_EQ(partly.DisplayText(999, 0), "999");
        ASSERT_TRUE(whole.Active());
        EXPECT_EQ(whole.RecordCount(), 1500);
        // ReadingEnded marks a data set that was cut off with rows unread. This one had already
        // reached its end, so the flag stays false.
        EXPECT_FALSE(whole.ReadingEnded());
        partly.Close();
        // Closing clears the mark, so it does not carry over to the next Open.
        EXPECT_FALSE(partly.ReadingEnded());
    }
}

// The values EXECUTE PROCEDURE and RETURNING give are handed over as a data
// set of one row, typed as the statement's outputs; other statements give none.
TEST(IBQuery, ExecSQLHandsOverTheValuesAStatementReturned)
{
    TestDatabase db("SET TERM ^;\nCREATE PROCEDURE SPLIT (X INTEGER) RETURNS (HALF NUMERIC(9,2), NOTE VARCHAR(10)) AS "
                    "BEGIN HALF = X / 2.0; NOTE = NULL; END^\nSET TERM ;^\nCREATE TABLE P (ID INTEGER);\n");
    IBConnection c(db.location());
    // 5 / 2.0 is 2.5, which NUMERIC(9,2) gives as "2.50"; NOTE is set to null so that a null
    // output is covered as well.
    c.Exec("EXECUTE PROCEDURE SPLIT 5");
    // The caller takes ownership of the data set, and the query keeps none: a second call gives a
    // null pointer.
    std::unique_ptr<TDataSet> returned = c.Query.TakeReturned();
    ASSERT_TRUE(returned);
    EXPECT_FALSE(c.Query.TakeReturned()) << "handed over once";
    ASSERT_TRUE(returned->Active());
    EXPECT_EQ(returned->FieldNames(), (std::vector<std::string>{"HALF", "NOTE"}));
    EXPECT_EQ(returned->Fields(0).DataType(), TFieldType::ftBCD);
    EXPECT_EQ(returned->RecordCount(), 1);
    EXPECT_TRUE(returned->AllFetched());
    EXPECT_EQ(returned->DisplayText(0, 0), "2.50");
    EXPECT_TRUE(returned->IsNull(0, 1));

    c.Exec("INSERT INTO P VALUES (7) RETURNING ID, ID * 3");
    returned = c.Query.TakeReturned();
    ASSERT_TRUE(returned);
    EXPECT_EQ(c.Query.RowsAffected(), 1u);
    // Column 1 is the second output, ID * 3, so 7 gives 21.
    EXPECT_EQ(returned->DisplayText(0, 1), "21");
    c.Transaction.Commit();
    EXPECT_TRUE(returned->Active()) << "the row needs no transaction";

    // An insert without RETURNING must leave nothing to take.
    c.Exec("INSERT INTO P VALUES (8)");
    EXPECT_FALSE(c.Query.TakeReturned());
}
