// CSV files loaded into one table of a fresh embedded database: a round trip
// through the programs' export, malformed files, the check and the rejects.

#include "pump_fixture.h"

#include "Csv_load.h"
#include "DataExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace pumptest;

namespace {

// Row 1 holds edge values: the smallest SMALLINT, the largest BIGINT, a leap day, and text with
// quotes, a comma and line breaks. Rows 2 and 3 differ in V and T, where row 2 has empty text and
// row 3 has NULL, so a round trip that merged the two would show up.
const char* const kTypes = R"(
CREATE TABLE ALLTYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, N NUMERIC(15,2), D DECIMAL(9,3),
  F DOUBLE PRECISION, R FLOAT, C CHAR(5), V VARCHAR(40), DT DATE, TM TIME, TS TIMESTAMP, OK BOOLEAN,
  T BLOB SUB_TYPE TEXT);
COMMIT;
INSERT INTO ALLTYPES VALUES (1, -32768, 9223372036854775807, -1234567890123.45, 0.001, 1.5e300, 0.25, 'ab',
  'say "hi", then' || ascii_char(13) || ascii_char(10) || 'go', '2024-02-29', '23:59:59.9999',
  '1900-01-01 00:00:00.0001', TRUE, 'text, "quoted"' || ascii_char(10) || 'line two');
INSERT INTO ALLTYPES VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, NULL, NULL, FALSE, '');
INSERT INTO ALLTYPES (ID) VALUES (3);
COMMIT;
)";

class CsvTest : public PumpTest {
protected:
    // The base class has already created db_ with its own tables; this adds ALLTYPES before any
    // session is open on the database.
    CsvTest() { db_.isql(kTypes); }

    // Loads the CSV text into the table with these options; errors propagate.
    void Load(const std::string& csv, TCsvOptions options)
    {
        // The name data.csv matters: the reasons written beside a rejects file quote it, and a
        // test compares that text exactly.
        const std::string path = files_.file("data.csv");
        testsupport::writeFile(path, csv);
        // The options come in by value, so the alias is set on a copy and a test can reuse its own
        // options for a second load.
        options.Alias = "Test";
        // Called for its side effect. Rows() drops the session, so a load that follows it needs
        // Core() to make a new one before session_ is dereferenced below.
        Core();
        events_.clear();
        TCsvLoad load(*session_, options);
        // Core() installs a handler on core_, which takes no part in a CSV load. Without this one
        // events_ would stay empty and the counts would read 0.
        load.OnPumpEvent = [this](const TPumpEvent& event) { events_.push_back(event); };
        load.Run(path);
    }

    long Count(TPumpEvent::TKind kind) const
    {
        // Load() clears events_ before it runs, so the count covers the latest load and not the
        // earlier ones of the same test.
        return std::count_if(events_.begin(), events_.end(), [kind](const TPumpEvent& e) { return e.Kind == kind; });
    }

    // The table as Dbscope's and Sqlbench's export writes it.
    std::string Exported(const std::string& table)
    {
        Core();
        // Test is the alias that the base class wrote to Firebird_Aliases.ini, so the export reads
        // the same database that Load() writes.
        session_->SetIniDatabase("Test");
        const std::string file = files_.file(table + ".csv");
        // Ordering by the first column gives two exports of equal rows the same line order, which
        // lets the tests compare them as plain text.
        gui::ExportSelect(*session_->IBDatabase_Basic, "select * from " + table + " order by 1", {},
                          QString::fromStdString(file), [](std::uint64_t) { return true; });
        return testsupport::readFile(file);
    }
};

TEST_F(CsvTest, TableExportedAndLoadedBackWithClearIsEqualToTheOriginal)
{
    const std::string original = Exported("ALLTYPES");
    TCsvOptions options;
    options.Table = "ALLTYPES";
    // The three rows are still in the table under keys 1 to 3, so the load has to empty it first
    // for the same records to go in again.
    options.Clear = true;
    Load(original, options);
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 3);
    EXPECT_EQ(Exported("ALLTYPES"), original);
    // Comparing two exports would miss a loss that the export makes both times. This checks the
    // text itself: the inner quotes are doubled and the CR LF inside the value is kept.
    EXPECT_NE(original.find("\"say \"\"hi\"\", then\r\ngo\""), std::string::npos) << original;
}

TEST_F(CsvTest, MalformedFileFailsLocatedAndKeepsOnlyTheRecordsBeforeIt)
{
    const struct {
        const char* csv;
        const char* says;
        const char* located;
        long loaded;
    } cases[] = {
        {"CODE,NAME\nA,Amber\nB,\"Blue\nC,Cyan\n", "a quote opened on line 3 is never closed",
         "COLOURS, line 3: B,\"Blue\nC,Cyan\n", 1},
        {"CODE,NAME\nA,Amber\nB,Bl\"ue\nC,Cyan\n", "a quote inside a value that does not begin with one",
         "COLOURS, line 3: B,Bl\"ue", 1},
        {"CODE,NAME\nA,Amber\nB,\"Bl\"ue\"\nC,Cyan\n", "a quote inside a quoted value that is not doubled",
         "COLOURS, line 3: B,\"Bl\"ue\"", 1},
        {"CODE,NAME\nA,Amber\nB,Blue,dark\nC,Cyan\n", "the record has 3 values", "COLOURS, line 3: B,Blue,dark", 1},
        {"CODE,COLOUR\nA,Amber\n", "Column unknown", "COLOURS, line 1: CODE,COLOUR", 0},
    };
    for (const auto& c : cases) {
        // Empties the table so that the row count belongs to this case alone. Rows() at the end of
        // the previous round has already closed the session.
        db_.isql("DELETE FROM COLOURS;");
        TCsvOptions options;
        options.Table = "COLOURS";
        const std::string message = ErrorOf([&] { Load(c.csv, options); });
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // The line break added to the expected text pins where the quoted record ends; a message
        // that ran on into the next record would not match.
        EXPECT_NE(message.find(std::string(c.located) + "\r\n"), std::string::npos) << message;
        EXPECT_EQ(Rows("CODE", "COLOURS").size(), static_cast<size_t>(c.loaded)) << c.csv;
    }
}

TEST_F(CsvTest, FieldsDelimiterByteOrderMarkAndWindows1252AreRead)
{
    TCsvOptions options;
    options.Table = "COLOURS";
    // With the fields named here the file has no header row, and its first line, R, is loaded as a
    // record.
    options.Fields = {"CODE", "NAME"};
    options.Delimiter = ';';
    // The file starts with a UTF-8 byte order mark, yet its u-umlaut is the single byte FC of
    // Windows-1252. The quotes keep the semicolon inside R's value, and E and N differ only in a
    // quoted empty value against nothing at all.
    Load("\xEF\xBB\xBFR;\"Rot; dunkel\"\r\nG;Gr\xFCn\r\nE;\"\"\r\nN;\r\n", options);
    // Joining text with NULL gives NULL in SQL, so coalesce is needed to make N's missing name
    // visible. The umlaut is expected back as the two UTF-8 bytes C3 BC.
    EXPECT_EQ(Rows("CODE || '|' || coalesce(NAME, 'null')", "COLOURS"),
              (std::vector<std::string>{"E|", "G|Gr\xC3\xBCn", "N|null", "R|Rot; dunkel"}));
}

TEST_F(CsvTest, CheckReportsEveryProblemWithItsLineAndChangesNothing)
{
    db_.isql("INSERT INTO SIZES VALUES ('X', 'Kept', 1);");
    TCsvOptions options;
    options.Table = "SIZES";
    options.Check = true;
    // Clear is set together with Check so that the row X, inserted above, would disappear if a
    // check emptied the table.
    options.Clear = true;
    const std::string message = ErrorOf([&] {
        Load("CODE,LABEL,WIDTH\nS,Small,10\nM,Medium\nL,Large,wide\nTOOLONG,Huge,99\nXL,Extra,12\n", options);
    });
    EXPECT_NE(message.find("The check found 3 problems in table SIZES and loaded nothing:\r\n"
                           "line 3: the record has 2 values"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("\r\nline 4: WIDTH: conversion error from string \"wide\""), std::string::npos) << message;
    // CODE is VARCHAR(5) and TOOLONG has 7 characters.
    EXPECT_NE(message.find("\r\nline 5: CODE: arithmetic exception, numeric overflow, or string truncation"),
              std::string::npos)
        << message;
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 0);
    EXPECT_EQ(Rows("CODE", "SIZES"), (std::vector<std::string>{"X"}));
}

TEST_F(CsvTest, RejectsAreACsvFileThatLoadsOnceMendedWithTheReasonsBesideIt)
{
    TCsvOptions options;
    options.Table = "SIZES";
    options.Rejects = files_.file("rejects.csv");
    // Five records with a commit after 2 put rejected and good records next to one another, so a
    // reject must not take a good neighbour with it.
    options.CommitEvery = 2;
    Load("CODE,LABEL,WIDTH\n#1,Hash,1\nM,Medium,wide\nL,Large,30\n\"TOO\nLONG\",Bad,1\nXXL,Huge,50\n",
         options);
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 3);
    EXPECT_EQ(Count(TPumpEvent::RecordRejected), 2);
    const std::string rejects = testsupport::readFile(options.Rejects);
    // The rejects repeat the header and end their records with CR LF, while the bare LF inside the
    // quoted value stays as it was.
    EXPECT_EQ(rejects, "CODE,LABEL,WIDTH\r\nM,Medium,wide\r\n\"TOO\nLONG\",Bad,1\r\n");
    EXPECT_EQ(testsupport::readFile(options.Rejects + ".reasons"),
              "line 3 of data.csv (line 2 of rejects.csv): WIDTH: conversion error from string \"wide\"\r\n"
              "line 5 of data.csv (line 3 of rejects.csv): CODE: arithmetic exception, numeric overflow, or string "
              "truncation; string right truncation; expected length 5, actual 8\r\n");
    EXPECT_EQ(Rows("CODE", "SIZES"), (std::vector<std::string>{"#1", "L", "XXL"}));

    std::string mended = rejects;
    mended.replace(mended.find("wide"), 4, "20");
    // The 10 characters replaced are the 8 of the value and its two quotes.
    mended.replace(mended.find("\"TOO\nLONG\""), 10, "XL");
    // The second load runs without a rejects file and outside ErrorOf, so an error in a mended
    // record would end the test.
    options.Rejects.clear();
    Load(mended, options);
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 2);
    EXPECT_EQ(Rows("CODE", "SIZES"), (std::vector<std::string>{"#1", "L", "M", "XL", "XXL"}));
}

TEST_F(CsvTest, ClearChangesNothingWhenNothingCanLoad)
{
    const struct {
        const char* csv;
        const char* rejects; // in a folder that does not exist when it names one
        // The three cases fail at different points: at the header, at creating the rejects file,
        // and at a record after a good one. In the last, R is valid but must not stay either.
        const char* says;
    } cases[] = {
        {"CODE,NAMEE\nR,Red\n", "", "Column unknown"},
        {"CODE,NAME\nR,Red\n", "missing-folder/rejects.csv", "cannot be written. Nothing was loaded."},
        {"CODE,NAME\nR,Red\nTOOLONG,Bad\nG,Green\n", "",
         "Nothing was committed: the table was not emptied and keeps its rows"},
    };
    for (const auto& c : cases) {
        // Restores the same two rows before each case, so the comparison at the end shows both a
        // lost row and an added one.
        db_.isql("DELETE FROM COLOURS; INSERT INTO COLOURS VALUES ('K', 'Kept'); INSERT INTO COLOURS VALUES ('L', 'Lime');");
        TCsvOptions options;
        options.Table = "COLOURS";
        options.Clear = true;
        if (*c.rejects)
            options.Rejects = files_.file(c.rejects);
        const std::string message = ErrorOf([&] { Load(c.csv, options); });
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"K", "L"})) << c.csv;
    }
}

TEST_F(CsvTest, HeaderRowCannotChangeTheStatements)
{
    // A new generator stands at 0, which makes a single call with step 1 visible afterwards.
    db_.isql("CREATE GENERATOR G_CSV; COMMIT;");
    // Quoted by hand, this name closed the quote and called the generator.
    const std::string header = "\"CODE\"\") as x, gen_id(\"\"G_CSV\"\", 1) as y from rdb$database --\"\n";
    // The check and the load are both tried, since the header's name reaches the database in
    // either mode.
    for (const bool check : {true, false}) {
        TCsvOptions options;
        options.Table = "COLOURS";
        options.Check = check;
        options.Clear = true;
        db_.isql("DELETE FROM COLOURS; INSERT INTO COLOURS VALUES ('K', 'Kept');");
        // Quoted as one name, it is too long for one.
        const std::string message = ErrorOf([&] { Load(header + "R\n", options); });
        EXPECT_NE(message.find("Name longer than database column size"), std::string::npos) << message;
        // A step of 0 reads the generator without advancing it. K/0 therefore shows in one value
        // that the row was kept and that the generator was not called.
        EXPECT_EQ(Rows("CODE || '/' || gen_id(G_CSV, 0)", "COLOURS"), (std::vector<std::string>{"K/0"}));
    }
}

TEST_F(CsvTest, OneColumnFileReadsAnEmptyLineAsANullRecord)
{
    db_.isql("CREATE TABLE NAMES (NAME VARCHAR(10)); COMMIT;");
    TCsvOptions options;
    options.Table = "NAMES";
    Load("NAME\nx\n\ny\n", options);
    EXPECT_EQ(Count(TPumpEvent::RowLoaded), 3);
    EXPECT_EQ(Rows("coalesce(NAME, 'null')", "NAMES"), (std::vector<std::string>{"null", "x", "y"}));
}

TEST_F(CsvTest, NullAndEmptyTextRoundTripInOneAndSeveralColumns)
{
    // NAMES and PAIRS have no key, so a load that failed to clear them would leave six rows
    // instead of three.
    db_.isql("CREATE TABLE NAMES (NAME VARCHAR(10)); CREATE TABLE PAIRS (A VARCHAR(10), B VARCHAR(10)); COMMIT;"
             "INSERT INTO NAMES VALUES (NULL); INSERT INTO NAMES VALUES (''); INSERT INTO NAMES VALUES ('x');"
             "INSERT INTO PAIRS VALUES (NULL, ''); INSERT INTO PAIRS VALUES ('', NULL); "
             "INSERT INTO PAIRS VALUES ('x', NULL); COMMIT;");
    // In a single column a NULL record has no delimiter to show that it is there; in PAIRS the
    // comma is present in any case.
    for (const char* table : {"NAMES", "PAIRS"}) {
        const std::string original = Exported(table);
        TCsvOptions options;
        options.Table = table;
        options.Clear = true;
        Load(original, options);
        EXPECT_EQ(Count(TPumpEvent::RowLoaded), 3) << table;
        EXPECT_EQ(Exported(table), original) << table;
    }
}

TEST_F(CsvTest, FailureAfterCommittedBatchesSaysWhatIsCommittedAndWhereToGoOn)
{
    TCsvOptions options;
    options.Table = "COLOURS";
    options.CommitEvery = 2;
    const std::string message =
        ErrorOf([&] { Load("CODE,NAME\nA,Amber\nB,Blue\nC,Cyan\nD,Dun\nTOOLONG,Bad\nE,Ecru\n", options); });
    EXPECT_TRUE(message.ends_with("COLOURS, line 6: TOOLONG,Bad\r\n4 records were committed before it; a new run "
                                  "can go on from line 6."))
        << message;
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(CsvTest, CheckFindsWhatTheLoadWouldRefuseOrSkip)
{
    // The domain adds a rule of its own, Q greater than 0, beside the key and the NOT NULL column,
    // and the row with ID 9 lets a record clash with stored data.
    db_.isql("CREATE DOMAIN DPOS INTEGER CHECK (VALUE > 0); CREATE TABLE STOCK (ID INTEGER NOT NULL PRIMARY KEY, "
             "NAME VARCHAR(10) NOT NULL, Q DPOS); COMMIT; INSERT INTO STOCK VALUES (9, 'nine', 1); COMMIT;");
    const std::string csv = "ID,NAME,Q\n1,a,5\n2,,5\n3,b,-5\n1,c,6\n9,d,1\n4,e,zero\n";
    TCsvOptions options;
    options.Table = "STOCK";
    options.Check = true;
    const std::string message = ErrorOf([&] { Load(csv, options); });
    // The constraint has no name in the table's definition, so Firebird numbers it itself. The
    // text is split after INTEG_ to leave that number out of the comparison.
    for (const char* problem : {
             "The check found 5 problems in table STOCK and loaded nothing:",
             "\r\nline 3: validation error for column \"STOCK\".\"NAME\", value \"*** null ***\"",
             "\r\nline 4: validation error for column \"STOCK\".\"Q\", value \"-5\"",
             "\r\nline 5: its value of key INTEG_", "(\"ID\" = 1) is the same as an earlier record's: the load skips it",
             "\r\nline 6: its value of key", "(\"ID\" = 9) is already in the table: the load skips it",
             "\r\nline 7: Q: conversion error from string \"zero\"",
         })
        EXPECT_NE(message.find(problem), std::string::npos) << problem << "\n" << message;
    // Faulty records count as checked too. The two skipped duplicates are among the five problems
    // reported.
    EXPECT_EQ(Count(TPumpEvent::RecordChecked), 6);
    EXPECT_EQ(Count(TPumpEvent::DuplicateKeySkipped), 2);

    // The load meets the first of them as the check said.
    options.Check = false;
    const std::string loadMessage = ErrorOf([&] { Load(csv, options); });
    EXPECT_NE(loadMessage.find("validation error for column \"STOCK\".\"NAME\", value \"*** null ***\""),
              std::string::npos)
        << loadMessage;

    options.Check = true;
    // A check that finds nothing returns normally. There is no ErrorOf around it, so an error
    // would fail the test.
    Load("ID,NAME,Q\n5,f,1\n", options);
    EXPECT_EQ(Count(TPumpEvent::RecordChecked), 1);
}

} // namespace
