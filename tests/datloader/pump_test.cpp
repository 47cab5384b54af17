// The pump on fresh embedded databases: data files are written to disk, read
// the way the loader reads them (text control and data-file INI component),
// and loaded through a real session.

#include "pump_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace datloader;
using namespace pumptest;

namespace {

// COLOURS is in the tab-separated form and SIZES in the Explicit one. The two tabs after R act as
// one separator, #tab# stands for a tab inside a value, and the comment and the empty line load
// nothing.
const char* const kWorkedExample =
    "[COLOURS]\n"
    "CODE\tNAME\n"
    "Action = Clear\n"
    "R\t\tRed\n"
    "G\tGreen#tab#light\n"
    "// a comment\n"
    "\n"
    "[SIZES]\n"
    "DataType = Explicit\n"
    "Fields = CODE, LABEL, WIDTH\n"
    "'S', 'Small', 10\n"
    "'L', 'O''Large', NULL\n";

TEST_F(PumpTest, WorkedExampleRunsTheseStatementsExactly)
{
    // X is there for the Clear of COLOURS to remove. SIZES has no Action and gets no delete.
    db_.isql("INSERT INTO COLOURS VALUES ('X', 'Gone after the clear');");
    Pump(kWorkedExample);
    // The texts are compared to the last space. Names from a tab-separated header are put in
    // quotes and its values too, while an Explicit section's field list and values go in as they
    // are written, such as 'O''Large' and the bare NULL.
    EXPECT_EQ(Statements(), (std::vector<std::string>{
                                "Delete From \"COLOURS\" ",
                                "insert into \"COLOURS\" (\"CODE\", \"NAME\") values  ('R', 'Red') ",
                                "insert into \"COLOURS\" (\"CODE\", \"NAME\") values  ('G', 'Green\tlight') ",
                                "insert into \"SIZES\" (CODE, LABEL, WIDTH) values  ('S', 'Small', 10) ",
                                "insert into \"SIZES\" (CODE, LABEL, WIDTH) values  ('L', 'O''Large', NULL) ",
                            }));
    EXPECT_EQ(Rows("CODE || '|' || NAME", "COLOURS"), (std::vector<std::string>{"G|Green<TAB>light", "R|Red"}));
    EXPECT_EQ(Rows("CODE || '|' || LABEL || '|' || coalesce(cast(WIDTH AS VARCHAR(10)), 'null')", "SIZES"),
              (std::vector<std::string>{"L|O'Large|null", "S|Small|10"}));
}

TEST_F(PumpTest, SectionsLoadInSortedOrderNotFileOrder)
{
    // SIZES comes first in the file, but COLOURS is started first. A table that others refer to is
    // therefore not loaded earlier by being placed earlier in the file.
    Pump("[SIZES]\nCODE\tLABEL\nM\tMedium\n\n[COLOURS]\nCODE\tNAME\nB\tBlue\n");
    std::vector<std::string> tables;
    for (const TPumpEvent& event : events_)
        if (event.Kind == TPumpEvent::TableStarted)
            tables.push_back(event.Table);
    EXPECT_EQ(tables, (std::vector<std::string>{"COLOURS", "SIZES"}));
}

TEST_F(PumpTest, HeaderInLowerCaseNamesALowerCaseTable)
{
    try {
        Pump("[colours]\nCODE\tNAME\nB\tBlue\n");
        // FAIL() records the failure and returns from the test; it throws nothing that the handler
        // below could mistake for the expected error.
        FAIL() << "the lower-case table name matched";
    } catch (const EIBInterBaseError& error) {
        // The name is put in quotes in the statement, and Firebird compares quoted names with
        // their case, so colours does not find COLOURS.
        EXPECT_NE(std::string(error.what()).find("Table unknown\r\ncolours"), std::string::npos) << error.what();
    }
}

TEST_F(PumpTest, ClearWithIgnoredDataTypeEmptiesTheTableAndInsertsNothing)
{
    db_.isql("INSERT INTO COLOURS VALUES ('X', 'Old');");
    Pump("[COLOURS]\nCODE\tNAME\nAction = CLEAR\nDataType = ignore\nR\tRed\n");
    // The delete does not depend on there being records to load. The values of Action and DataType
    // are recognised here in upper and lower case.
    EXPECT_EQ(Statements(), (std::vector<std::string>{"Delete From \"COLOURS\" "}));
    EXPECT_TRUE(Rows("CODE", "COLOURS").empty());
}

TEST_F(PumpTest, SecondAppendRunIntoKeyedTableAddsNothingAndRaisesNothing)
{
    const std::string file = "[COLOURS]\nCODE\tNAME\nR\tRed\nG\tGreen\n";
    Pump(file);
    // The second run uses the same session. Pump() clears events_ first, so the kinds compared
    // below are those of this run.
    ASSERT_NO_THROW(Pump(file));
    // A duplicate key is reported as an event and the run goes on to the next record, unlike the
    // foreign key failure in the next test.
    EXPECT_EQ(Kinds(), (std::vector<TPumpEvent::TKind>{TPumpEvent::TableStarted, TPumpEvent::DuplicateKeySkipped,
                                                        TPumpEvent::DuplicateKeySkipped}));
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"G", "R"}));
}

TEST_F(PumpTest, ForeignKeyFailureEndsTheRunAndKeepsEarlierRows)
{
    // CHILD sorts before PARENT, so PARENT's section never runs.
    const std::string file = "[CHILD]\nID\tPID\n1\t1\n2\t99\n3\t1\n\n[PARENT]\nID\n7\n";
    try {
        Pump(file);
        FAIL() << "the foreign key violation was not raised";
    } catch (const EIBInterBaseError& error) {
        // rfind with position 0 tests whether the message starts with this text.
        EXPECT_EQ(std::string(error.what()).rfind("violation of FOREIGN KEY constraint", 0), 0u) << error.what();
    }
    // Row 1 was committed on its own, as commitEvery_ is 1. Row 2 refers to the missing parent 99
    // and ends the run, so row 3 is not tried although its parent exists.
    EXPECT_EQ(Rows("ID", "CHILD"), (std::vector<std::string>{"1"}));
    // The 1 comes from the schema; a 7 would mean that the run had gone on to the next section.
    EXPECT_EQ(Rows("ID", "PARENT"), (std::vector<std::string>{"1"}));
}

TEST_F(PumpTest, TabsRecordWithOneValueTooFewOrTooManyIsSkipped)
{
    // The header names two fields, so A has one value too few and B one too many. The blanks
    // around NAME and Cyan are trimmed, as the statement below shows.
    Pump("[COLOURS]\nCODE\t NAME \nA\nB\tBlue\tdark\nC\t Cyan \n");
    // A wrong count does not end the run: C is loaded after two skipped records.
    EXPECT_EQ(Kinds(), (std::vector<TPumpEvent::TKind>{TPumpEvent::TableStarted, TPumpEvent::WrongValueCount,
                                                        TPumpEvent::WrongValueCount, TPumpEvent::RowLoaded}));
    EXPECT_EQ(Statements(),
              (std::vector<std::string>{"insert into \"COLOURS\" (\"CODE\", \"NAME\") values  ('C', 'Cyan') "}));
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"C"}));
}

TEST_F(PumpTest, EscapesInAnyCaseAreReplacedInValuesAndFields)
{
    Pump("[SIZES]\nDataType = Explicit\nFields = CODE,#CRLF#LABEL\n'A', 'one#TAB#two#CrLf#three'\n");
    // The escape in the field list becomes a real line break inside the statement, which SQL reads
    // as white space between the names.
    EXPECT_EQ(Statements(),
              (std::vector<std::string>{"insert into \"SIZES\" (CODE,\r\nLABEL) values  ('A', 'one\ttwo\r\nthree') "}));
    EXPECT_EQ(Rows("LABEL", "SIZES"), (std::vector<std::string>{"one<TAB>two<CRLF>three"}));
}

TEST_F(PumpTest, TabsValueReachesTheDatabaseAsItsQuotedTextWouldHaveDeliveredIt)
{
    const struct {
        const char* written;
        // As Rows() shows it, with <TAB> and <CRLF> for the characters themselves. A doubled quote
        // is stored as one, so the four in x''''y leave two.
        const char* stored;
    } cases[] = {
        {"O''Brien", "O'Brien"},
        {"x''''y", "x''y"},
        {"a#TAB#b#crlf#c", "a<TAB>b<CRLF>c"},
        {"it's", "it's"}, // a lone quote, which broke the statement's text
    };
    for (const auto& c : cases) {
        // The cases share the key Q. Without the delete, the second one would be skipped as a
        // duplicate and the first name would still be there.
        db_.isql("DELETE FROM COLOURS;");
        Pump(std::string("[COLOURS]\nCODE\tNAME\nQ\t") + c.written + "\n");
        EXPECT_EQ(Rows("NAME", "COLOURS"), std::vector<std::string>{c.stored}) << c.written;
    }
}

TEST_F(PumpTest, HeaderWithTrailingTextExecutesNothingNotEvenItsClear)
{
    db_.isql("INSERT INTO COLOURS VALUES ('X', 'Kept');");
    Pump("[COLOURS] ; the colour codes\nCODE\tNAME\nAction = Clear\nR\tRed\n");
    // There is not even a TableStarted event, so the line is not recognised as a section header at
    // all, and the Clear below it has no section to belong to.
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"X"}));
}

TEST_F(PumpTest, ExplicitSectionWithoutFieldsFailsWithTheDatabasesError)
{
    try {
        Pump("[SIZES]\nDataType = Explicit\n'S', 'Small', 10\n");
        FAIL() << "the statement without a field list was accepted";
    } catch (const EIBInterBaseError& error) {
        // The error comes from the database and not from the loader: the missing Fields key is
        // noticed when the statement is prepared.
        EXPECT_EQ(std::string(error.what()).rfind("Dynamic SQL Error", 0), 0u) << error.what();
    }
    EXPECT_TRUE(Rows("CODE", "SIZES").empty());
}

TEST_F(PumpTest, ModifyUpdatesExistingRowsAndInsertsNewOnes)
{
    // R exists under another name and B does not, so one run has to both update and insert.
    db_.isql("INSERT INTO COLOURS VALUES ('R', 'Rot');");
    Pump("[COLOURS]\nCODE\tNAME\nAction = modify\nR\tRed\nB\tBlue\n");
    // UPDATE OR INSERT without a MATCHING clause finds the existing row by the table's primary
    // key.
    EXPECT_EQ(Statements()[0], "UPDATE OR INSERT INTO \"COLOURS\" (\"CODE\", \"NAME\") VALUES  ('R', 'Red') ");
    EXPECT_EQ(Rows("CODE || '|' || NAME", "COLOURS"), (std::vector<std::string>{"B|Blue", "R|Red"}));

    // Both records have the key S. The second updates the row that the first has just inserted,
    // which leaves one row with the later values.
    Pump("[SIZES]\nDataType = Explicit\nFields = CODE, LABEL, WIDTH\nAction = Modify\n"
         "'S', 'Small', 10\n'S', 'Smaller', 9\n");
    EXPECT_EQ(Rows("CODE || '|' || LABEL || '|' || WIDTH", "SIZES"), (std::vector<std::string>{"S|Smaller|9"}));
}

TEST_F(PumpTest, ModifyOnTableWithoutPrimaryKeyFailsNamingTheTable)
{
    try {
        // JOURNAL is the table in the schema without a primary key, and Modify needs one to find
        // the row to update.
        Pump("[JOURNAL]\nLINE\nAction = Modify\nfirst\n");
        // The expected error is the loader's EDataFileError and not the database's, because its
        // message has to name the table, the action and the missing key.
        FAIL() << "Modify ran on a table without a primary key";
    } catch (const EDataFileError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("\"JOURNAL\""), std::string::npos) << message;
        EXPECT_NE(message.find("Modify"), std::string::npos) << message;
        EXPECT_NE(message.find("primary key"), std::string::npos) << message;
    }
    EXPECT_TRUE(Rows("LINE", "JOURNAL").empty());
}

TEST_F(PumpTest, LinesRecordsAndKeysFollowTheFileRules)
{
    // Comments, key lines anywhere, a "//" inside a record, an Explicit
    // section whose first line is a record (it is the field line), and a
    // notes section and a section with Action notes that load nothing.
    Pump("[COLOURS]\nCODE\tNAME\n  // indented comment\n; comment\n: comment\nR\tRed // note\n"
         "action = append\n\n[SIZES]\n'Q', 'Field line', 1\nDataType = EXPLICIT\nFields = CODE, LABEL\n"
         "'S', 'Small'\n[Notes]\nnot\ta\trecord\n[JOURNAL]\nAction = notes\nLINE\nignored\n");
    // The text after R's name stays part of the value, since a comment mark counts at the start of
    // a line. SIZES takes its columns from Fields, and its first line, Q, is used up as the field
    // line and not loaded.
    EXPECT_EQ(Statements(), (std::vector<std::string>{
                                "insert into \"COLOURS\" (\"CODE\", \"NAME\") values  ('R', 'Red // note') ",
                                "insert into \"SIZES\" (CODE, LABEL) values  ('S', 'Small') ",
                            }));
}

TEST_F(PumpTest, RecordsComeFromTheTextAsEditedAndKeysFromTheFileAsRead)
{
    Pump("[COLOURS]\nCODE\tNAME\nR\tRed\n");
    TStringList edited;
    edited.SetText(std::string(kDatabaseSection) + "[COLOURS]\nCODE\tNAME\nAction = Clear\nE\tEdited\n");
    // Changes the text without reading a file. The records will come from this text, but its
    // Action key is not in the file that was read.
    memo_.SetLines(edited);
    // PumpTables() is called directly here, so the clearing that Pump() would do has to be done by
    // hand.
    events_.clear();
    core_->PumpTables();
    // There is no delete, as the file on disk had no Action. The edited line with the key is not
    // taken for a record either, and R is still in the table.
    EXPECT_EQ(Statements(),
              (std::vector<std::string>{"insert into \"COLOURS\" (\"CODE\", \"NAME\") values  ('E', 'Edited') "}));
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"E", "R"}));
}

TEST_F(PumpTest, SecondFileWithoutADatabaseEndsBeforeAnyStatementAndNamesFileAndAlias)
{
    // This first run leaves a session connected to Test. The second file must not be loaded
    // through that connection when its own database cannot be found.
    Pump("[COLOURS]\nCODE\tNAME\nR\tRed\n");
    const struct {
        const char* database;
        const char* said;
    } cases[] = {
        {"[Database]\nalias = Nowhere\n", "Unknown database alias \"Nowhere\""},
        {"; no database section\n", "names no database"},
    };
    const std::string second = files_.file("second.dat");
    for (const auto& c : cases) {
        // The file asks for a Clear and a new row B, so a run that went on would both lose R and
        // add B.
        testsupport::writeFile(second, std::string(c.database) + "[COLOURS]\nCODE\tNAME\nAction = Clear\nB\tBlue\n");
        core_->ktFile_IO1.OpenFile(second);
        events_.clear();
        try {
            core_->PumpTables();
            FAIL() << c.said << ": the run went on";
        } catch (const EDataFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
            // The path is expected in the message, since a run may follow others and the user must
            // see which file it is about.
            EXPECT_NE(std::string(error.what()).find(second), std::string::npos) << error.what();
        }
        EXPECT_TRUE(events_.empty()) << c.said;
    }
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"R"}));
}

TEST_F(PumpTest, RunWithNoFileReadExecutesNothingAndEndsQuietly)
{
    // The session and the core are made here without a handler for events and without opening a
    // file.
    session_ = std::make_unique<TChildDataModule>();
    core_ = std::make_unique<TLoaderCore>(memo_, *session_);
    EXPECT_NO_THROW(core_->PumpTables());
    EXPECT_TRUE(core_->Summary().Tables().empty());
}

TEST_F(PumpTest, FailingRecordIsNamedByTableLineAndTextAfterTheDatabasesMessage)
{
    const struct {
        const char* body;
        const char* databaseSays;
        const char* located;
    } cases[] = {
        {"[SIZES]\nWIDTH\tCODE\tLABEL\n10\tS\tSmall\nabc\tX\tBad number.\n", "WIDTH: conversion error from string \"abc\"",
         "\r\nSIZES, line 7: abc\tX\tBad number."},
        {"[SIZES]\nDataType = Explicit\nFields = CODE, LABEL\n  'T', 'Tiny'\n'X' 'no comma'\n", "Dynamic SQL Error",
         "\r\nSIZES, line 8: 'X' 'no comma'"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { Pump(c.body); });
        EXPECT_EQ(message.rfind(c.databaseSays, 0), 0u) << message;
        EXPECT_TRUE(message.ends_with(c.located)) << message;
        // The summary belongs to core_, which Rows() destroys, so it has to be read before any
        // call to Rows().
        EXPECT_EQ(core_->Summary().RowsLoaded(), 1);
        // Adding 9 skips the line break and "SIZES, ", which leaves the text from "line" on, as
        // the report words it.
        EXPECT_NE(core_->Summary().Report().find(std::string("stopped at ") + (c.located + 9) + ", not loaded"),
                  std::string::npos)
            << core_->Summary().Report();
    }
}

TEST_F(PumpTest, ConnectionLostInARecordsInsertOrCommitSaysWhetherItWasLoaded)
{
    // Each row runs its insert, then a "commit" statement: G's insert is the
    // third execution, its commit the second commit.
    const std::string lost = "Error reading data from the connection";
    const struct {
        const char* operation;
        int nth;
        // Before loses the connection with the insert not yet run. After loses it once the commit
        // has taken effect, so G is in the table although the program never heard of it.
        fbfault::TWhen when;
        std::vector<std::string> rows;
        const char* summary;
        // Tells apart a failed insert, which certainly loaded nothing, from a failed commit, whose
        // result the client cannot know.
        bool unknown;
    } cases[] = {
        {"execute", 3, fbfault::TWhen::Before, {"R"}, "stopped at line 7: G\tGreen, not loaded", false},
        {"commit", 2, fbfault::TWhen::After, {"G", "R"},
         "stopped at line 7: G\tGreen, loaded or not is unknown", true},
    };
    for (const auto& c : cases) {
        // R is stored by both cases and would be skipped as a duplicate in the second if it were
        // still there.
        db_.isql("DELETE FROM COLOURS;");
        fbfault::Arm(c.operation, c.nth, lost, c.when);
        const std::string message = ErrorOf([&] { Pump("[COLOURS]\nCODE\tNAME\nR\tRed\nG\tGreen\nB\tBlue\n"); });
        fbfault::Disarm();
        EXPECT_EQ(message.rfind(lost + "\r\nCOLOURS, line 7: G\tGreen", 0), 0u) << message;
        // Compared with the flag in both directions, so a message that claimed doubt after a
        // failed insert would fail as well.
        EXPECT_EQ(message.find("is unknown") != std::string::npos, c.unknown) << message;
        // G is not counted in either case, not even where it did reach the table: a row whose
        // commit was not confirmed is left out.
        EXPECT_EQ(core_->Summary().RowsLoaded(), 1);
        EXPECT_NE(core_->Summary().Report().find(c.summary), std::string::npos) << core_->Summary().Report();
        EXPECT_EQ(Rows("CODE", "COLOURS"), c.rows) << c.operation;
    }
}

// Lines 6 to 10 of the file: five records of one section.
const char* const kFiveColours = "[COLOURS]\nCODE\tNAME\nR\tRed\nG\tGreen\nB\tBlue\nW\tWhite\nK\tBlack\n";

TEST_F(PumpTest, BatchWithAFailingRecordCommitsTheRecordsBeforeItAndRunsNoLaterOne)
{
    // Batches of three: R, G, B committed together; W and then X (too long) in the next batch.
    commitEvery_ = 3;
    const std::string message = ErrorOf(
        [&] { Pump("[COLOURS]\nCODE\tNAME\nR\tRed\nG\tGreen\nB\tBlue\nW\tWhite\nTOOLONG\tX\nK\tBlack\n"); });
    EXPECT_EQ(message.rfind("CODE: arithmetic exception, numeric overflow, or string truncation", 0), 0u) << message;
    EXPECT_TRUE(message.ends_with("\r\nCOLOURS, line 10: TOOLONG\tX")) << message;
    // Three from the first batch and W from the second. W is committed although the record after
    // it in the same batch failed.
    EXPECT_EQ(core_->Summary().RowsLoaded(), 4);
    EXPECT_NE(core_->Summary().Report().find("stopped at line 10: TOOLONG\tX, not loaded\n"), std::string::npos)
        << core_->Summary().Report();
    // K is valid but comes after the failing record, so it must be absent.
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"B", "G", "R", "W"}));
}

TEST_F(PumpTest, DuplicateKeysInsideABatchAreSkippedOneByOneAndTheRestCommitted)
{
    db_.isql("INSERT INTO COLOURS VALUES ('G', 'Old green');\nINSERT INTO COLOURS VALUES ('W', 'Old white');");
    // A limit far above the five records puts the whole section into one batch, with the two
    // duplicates in the middle of it.
    commitEvery_ = 100;
    Pump(kFiveColours);
    // The events keep the order of the file: R, G skipped, B, W skipped, K. A skipped record does
    // not undo the ones before it.
    EXPECT_EQ(Kinds(), (std::vector<TPumpEvent::TKind>{TPumpEvent::TableStarted, TPumpEvent::RowLoaded,
                                                        TPumpEvent::DuplicateKeySkipped, TPumpEvent::RowLoaded,
                                                        TPumpEvent::DuplicateKeySkipped, TPumpEvent::RowLoaded}));
    // The names of G and W are the old ones: a skipped record does not update the row it clashes
    // with.
    EXPECT_EQ(Rows("CODE || '|' || NAME", "COLOURS"),
              (std::vector<std::string>{"B|Blue", "G|Old green", "K|Black", "R|Red", "W|Old white"}));
}

TEST_F(PumpTest, ConnectionLostAtABatchsCommitNamesTheRecordsWhoseOutcomeIsUnknown)
{
    const std::string lost = "Error reading data from the connection";
    const struct {
        const char* body;
        const char* operation;
        int nth;
        const char* located;      // where the message says the run stopped
        const char* unknown;      // what it says is unknown
        const char* summary;
    } cases[] = {
        // Batches of two: the first commit (R, G) is lost once it has run.
        {kFiveColours, "commit", 1, "COLOURS, line 7: G\tGreen",
         "Whether the records of lines 6 to 7 (2 records) were loaded is unknown",
         "stopped at the commit of lines 6 to 7 (2 records), loaded or not is unknown"},
        // The section's last batch (K alone) is committed at its end.
        {kFiveColours, "commit", 3, "COLOURS, line 10: K\tBlack",
         "Whether the records of line 10 (1 record) were loaded is unknown",
         "stopped at the commit of line 10 (1 record), loaded or not is unknown"},
        // A record fails, and the commit of the one before it in its batch is lost.
        {"[COLOURS]\nCODE\tNAME\nR\tRed\nG\tGreen\nB\tBlue\nTOOLONG\tX\n", "commit", 2,
         "COLOURS, line 9: TOOLONG\tX",
         "The commit of the records before it failed (Error reading data from the connection), so whether the "
         "records of line 8 (1 record) were loaded is unknown",
         "stopped at line 9: TOOLONG\tX, not loaded; the commit of line 8 (1 record) before it failed"},
    };
    commitEvery_ = 2;
    for (const auto& c : cases) {
        // After means that the commit took effect, so rows may be stored although the message has
        // to call the outcome unknown.
        fbfault::Arm(c.operation, c.nth, lost, fbfault::TWhen::After);
        const std::string message = ErrorOf([&] { Pump(c.body); });
        fbfault::Disarm();
        EXPECT_NE(message.find(std::string("\r\n") + c.located + "\r\n" + c.unknown), std::string::npos) << message;
        EXPECT_NE(core_->Summary().Report().find(c.summary), std::string::npos) << core_->Summary().Report();
        // Releases the database before isql opens it. The tests that call Rows() get this from
        // there.
        core_.reset();
        session_.reset();
        // The cases use the same keys, and rows left by one would turn the next one's inserts into
        // skipped duplicates.
        db_.isql("DELETE FROM COLOURS;");
    }
}

TEST_F(PumpTest, LikelyMistakesLoadWhatTheFileSaysAndAreWarnedAbout)
{
    const struct {
        const char* body;
        // In the third case the Action line stands where the field line belongs and is read as one
        // name, so the header and G, with two values each, are both skipped. In the last, B and S
        // are loaded and W is not, as [colours] is matched to COLOURS without regard to case.
        long loaded;
        const char* warning;
    } cases[] = {
        {"[COLOURS]\nCODE\tNAME\nDataType = Tab\nR\tRed\n", 0,
         "COLOURS: DataType \"Tab\" is neither Tabs nor Explicit, so no records are loaded"},
        {"[COLOURS]\nCODE\tNAME\nAction = Modfy\nR\tRed\n", 1,
         "COLOURS: Action \"Modfy\" is none of Clear, Append, Modify and notes, so the section is loaded as Append"},
        {"[COLOURS]\nAction = Clear\nCODE\tNAME\nG\tGreen\n", 0,
         "COLOURS: every record (2) was skipped for a wrong number of values: line 5, taken as the field line, "
         "has 1 name: Action = Clear"},
        {"[COLOURS]\nCODE\tNAME\nB\tBlue\n[SIZES]\nCODE\tLABEL\nS\tSmall\n [colours] \nCODE\tNAME\nW\tWhite\n", 2,
         "COLOURS: a second section for this table, line 10, is not loaded"},
    };
    for (const auto& c : cases) {
        // Nothing is deleted between the cases. The counts hold because the records loaded into
        // one table have different keys, such as R and then B in COLOURS.
        Pump(c.body);
        EXPECT_EQ(core_->Summary().RowsLoaded(), c.loaded) << c.body;
        // Compared as a whole list, so a second, unexpected warning would fail too.
        EXPECT_EQ(core_->Summary().Warnings(), std::vector<std::string>{c.warning}) << c.body;
        EXPECT_NE(core_->Summary().StatusLine().find(std::string("Warning: ") + c.warning), std::string::npos);
    }
    // S is already in SIZES from the last case and is skipped here, which is not worth a warning.
    // The empty list also shows that warnings of earlier runs are not carried over.
    Pump(kWorkedExample);
    EXPECT_TRUE(core_->Summary().Warnings().empty());
}

TEST(PumpSummary, CountsEachTableAndReportsOneLineEach)
{
    TPumpSummary summary;
    // The events are made by hand, so no database is needed. A gets two rows and a duplicate, B a
    // clear and a wrong count.
    const TPumpEvent events[] = {
        {TPumpEvent::TableStarted, "A", ""},        {TPumpEvent::RowLoaded, "A", "s"},
        {TPumpEvent::RowLoaded, "A", "s"},          {TPumpEvent::DuplicateKeySkipped, "A", "s"},
        {TPumpEvent::TableStarted, "B", ""},        {TPumpEvent::TableCleared, "B", "d"},
        {TPumpEvent::WrongValueCount, "B", "x"},
    };
    for (const TPumpEvent& event : events)
        summary.Add(event);
    EXPECT_EQ(summary.RowsLoaded(), 2);
    // The nouns follow the counts: 1 duplicate key but 0 duplicate keys, 1 record but 0 records.
    // The clearing of B does not appear in its line.
    EXPECT_EQ(summary.Report(),
              "A: 2 rows inserted or updated, 1 duplicate key skipped, 0 records with a wrong number of values skipped\n"
              "B: 0 rows inserted or updated, 0 duplicate keys skipped, 1 record with a wrong number of values skipped\n");
    // A summary that has received no events still gives a text for the status line.
    EXPECT_EQ(TPumpSummary().StatusLine(), "No table loaded");
}

} // namespace
