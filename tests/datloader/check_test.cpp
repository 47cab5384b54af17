// Data files checked without loading, loaded with a rejects file, and a
// record that waits on a row another attachment holds.

#include "pump_fixture.h"

#include "Data_file_check.h"
#include "Record_failures.h"
#include "Sql_values.h"
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace pumptest;

namespace {

// The trigger adds a JOURNAL row for each ITEMS row, so JOURNAL betrays an insert that really ran.
// JOURNAL is not created here and must already be in the fixture's schema. SET TERM is needed
// because the trigger's body holds a semicolon, which would otherwise end the statement early.
const char* const kItems = R"(
CREATE GENERATOR G_ITEM;
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10), QTY INTEGER);
SET TERM ^;
CREATE TRIGGER ITEMS_BI FOR ITEMS BEFORE INSERT AS BEGIN INSERT INTO JOURNAL VALUES (NEW.NAME); END^
SET TERM ;^
COMMIT;
)";

class CheckTest : public PumpTest {
protected:
    CheckTest() { db_.isql(kItems); }

    // Runs the loader's components with these command-line options on top.
    void PumpWith(const std::vector<std::string>& options, const std::string& body)
    {
        // The first element stands for the program's own path, as in argv, so the options start at
        // the second.
        std::vector<std::string> args{program_.file("datloader")};
        args.insert(args.end(), options.begin(), options.end());
        // The options must be in place before Loaded and Pump run, so that both work under them.
        ktSetCommandLine(args);
        Core().Loaded();
        Pump(body);
    }

    // The command line is set through a free function and not kept in the fixture, so without this
    // the options of one test would still hold in the next.
    ~CheckTest() override { ktResetCommandLine(); }
};

TEST_F(CheckTest, CheckOfADataFileReportsEveryProblemWithItsLineAndChangesNothing)
{
    const std::string message = ErrorOf([&] {
        PumpWith({"/check"}, "[COLOURS]\nCODE\tNAME\nAction = Clear\nR\tRed\nTOOLONG\tBad\nG\tGreen\tExtra\n"
                             "[ITEMS]\nDataType = Explicit\nFields = ID, NAME, QTY\n"
                             "1, 'ok', 5\n2, 'two', 'many'\ngen_id(G_ITEM, 1), 'gen', 1\n3, 'three'\n"
                             "[NOSUCH]\nA\tB\nx\ty\n");
    });
    // The database section takes lines 1 to 3.
    for (const char* problem : {
             "The check found 5 problems and loaded nothing:\r\n",
             "\r\nCOLOURS, line 8: CODE: arithmetic exception, numeric overflow, or string truncation; string right truncation",
             "\r\nCOLOURS, line 9: the record has 3 values, the field line names 2: the load skips it",
             "\r\nITEMS, line 14: QTY: conversion error from string \"many\"",
             "\r\nITEMS, line 16: Dynamic SQL Error; SQL error code = -804; Count of read-write columns does not equal "
             "count of values",
             "\r\nNOSUCH, line 18: Dynamic SQL Error; SQL error code = -204; Table unknown; NOSUCH",
         })
        EXPECT_NE(message.find(problem), std::string::npos) << problem << "\n" << message;
    EXPECT_EQ(core_->Summary().RowsLoaded(), 0);
    // This row is added after the check. Finding K alone shows that neither R nor G stayed in the
    // table.
    db_.isql("INSERT INTO COLOURS VALUES ('K', 'Kept');");
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"K"}));
    // The three numbers are the rows of ITEMS, the rows of JOURNAL and the generator's value. A
    // rollback does not take back a generator's step, so the last 0 shows that gen_id(G_ITEM, 1)
    // in the data was never run; gen_id with 0 reads the value without moving it.
    EXPECT_EQ(Rows("count(*) || '/' || (select count(*) from JOURNAL) || '/' || gen_id(G_ITEM, 0)", "ITEMS"),
              (std::vector<std::string>{"0/0/0"}));
}

TEST_F(CheckTest, CheckThatFindsOnlySkippedRecordsPassesWithAWarning)
{
    // There is no ErrorOf around this call: a check that finds only records the load would skip
    // must return normally and leave its finding among the warnings.
    PumpWith({"/check"}, "[COLOURS]\nCODE\tNAME\nR\tRed\nG\tGreen\tExtra\n");
    ASSERT_EQ(core_->Summary().Warnings().size(), 1u);
    EXPECT_EQ(core_->Summary().Warnings()[0], "COLOURS, line 7: the record has 3 values, the field line names 2: "
                                              "the load skips it");
    EXPECT_EQ(Rows("CODE", "COLOURS"), std::vector<std::string>{});
}

TEST_F(CheckTest, CheckOfADataFileFindsNullsAndRepeatedKeysAsTheLoadWouldMeetThem)
{
    db_.isql("INSERT INTO COLOURS VALUES ('K', 'Kept');");
    const std::string message = ErrorOf([&] {
        PumpWith({"/check"}, "[COLOURS]\nCODE\tNAME\nR\tRed\nR\tRose\nK\tKhaki\n"
                             "[SIZES]\nDataType = Explicit\nFields = CODE, \"LABEL\", WIDTH\nAction = Clear\n"
                             "NULL, 'none', 1\n'S', 'Small', 10\n");
    });
    // The key's name stands between "its value of key " and the bracket. Looking for the two
    // pieces separately keeps the test from depending on that name.
    for (const char* problem : {
             "The check found 3 problems and loaded nothing:\r\n",
             "\r\nCOLOURS, line 7: its value of key ", "(\"CODE\" = R) is the same as an earlier record's",
             "\r\nCOLOURS, line 8: its value of key ", "(\"CODE\" = K) is already in the table: the load skips it",
             "\r\nSIZES, line 13: validation error for column \"SIZES\".\"CODE\", value \"*** null ***\"",
         })
        EXPECT_NE(message.find(problem), std::string::npos) << problem << "\n" << message;
    // Duplicates are counted among the checked records too: R, R and K make 3, of which the second
    // R and K are the 2.
    EXPECT_NE(core_->Summary().Report().find("COLOURS: 3 records checked, 2 duplicate keys the load would skip"),
              std::string::npos)
        << core_->Summary().Report();
}

TEST_F(CheckTest, LoadErrorsNameTheColumn)
{
    const struct {
        std::vector<std::string> options;
        const char* body;
        const char* says;
    } cases[] = {
        {{}, "[SIZES]\nCODE\tLABEL\tWIDTH\nS\tSmall\tzero\n",
         "WIDTH: conversion error from string \"zero\"\r\nSIZES, line 6: S\tSmall\tzero"},
        {{}, "[SIZES]\nDataType = Explicit\nFields = CODE, LABEL, WIDTH\n'S', 'Small', 'zero'\n",
         "WIDTH: conversion error from string \"zero\""},
        {{}, "[SIZES]\nCODE\tLABEL\tWIDTH\nSMALLEST\tSmall\t1\n",
         "CODE: arithmetic exception, numeric overflow, or string truncation"},
        {{"/check"}, "[SIZES]\nCODE\tLABEL\tWIDTH\nS\tSmall\tzero\n",
         "SIZES, line 6: WIDTH: conversion error from string \"zero\""},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf([&] { PumpWith(c.options, c.body); });
        EXPECT_NE(message.find(c.says), std::string::npos) << c.body << "\n" << message;
        // Each case needs a fresh core and session, or the summary and state of one failed load
        // would reach the next.
        core_.reset();
        session_.reset();
    }
}

TEST_F(CheckTest, RejectsTakeTwoFailingRecordsAndTheGoodOnesAreLoaded)
{
    // With two records to a commit, R is still uncommitted when TOOLONG fails. R must be in the
    // table afterwards, so rejecting a record may undo only that record and not the batch around
    // it.
    commitEvery_ = 2;
    const std::string rejects = files_.file("rejects.dat");
    PumpWith({"/rejects", rejects}, "[COLOURS]\nCODE\tNAME\nR\tRed\nTOOLONG\tBad\nG\tGreen\n"
                                    "[ITEMS]\nDataType = Explicit\nFields = ID, NAME, QTY\n"
                                    "1, 'one', 5\n2, 'two', 'many'\n3, 'three', 7\n");
    // The four are R, G, 'one' and 'three'; the two rejected are TOOLONG and 'two'.
    EXPECT_EQ(core_->Summary().RowsLoaded(), 4);
    EXPECT_EQ(core_->Summary().Rejected(), 2);
    EXPECT_NE(core_->Summary().Report().find("COLOURS: 2 rows inserted or updated, 0 duplicate keys skipped, "
                                             "0 records with a wrong number of values skipped, 1 record rejected"),
              std::string::npos)
        << core_->Summary().Report();
    // Each rejected record is written as it stood in the data, followed by a comment line with its
    // place and the reason. Records of both tables go into the one file, in the order they failed,
    // with CRLF line ends although the input had plain LF.
    EXPECT_EQ(testsupport::readFile(rejects),
              "TOOLONG\tBad\r\n// COLOURS, line 7: CODE: arithmetic exception, numeric overflow, or string truncation; "
              "string right truncation; expected length 5, actual 7\r\n"
              "2, 'two', 'many'\r\n// ITEMS, line 13: QTY: conversion error from string \"many\"\r\n");
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"G", "R"}));
    EXPECT_EQ(Rows("ID || NAME", "ITEMS"), (std::vector<std::string>{"1one", "3three"}));
}

TEST_F(CheckTest, RecordWaitingForARowAnotherAttachmentHoldsIsToldOnce)
{
    db_.isql("INSERT INTO COLOURS VALUES ('R', 'Red');");
    // This is a second attachment. Its update is left uncommitted, so it holds the row R until the
    // rollback below.
    TChildDataModule holder;
    holder.SetIniDatabase("Test");
    holder.IBQuery_Basic->SetSQL("update COLOURS set NAME = 'held' where CODE = 'R'");
    holder.IBQuery_Basic->ExecSQL();
    // The mutex allows for a notice that arrives on another thread while Pump is blocked. It and
    // the list are declared before the thread below and outlive it.
    std::mutex mutex;
    std::vector<std::string> notices;
    Core().OnLockWait = [&](const std::string& notice) {
        const std::lock_guard lock(mutex);
        notices.push_back(notice);
    };
    // The limit is far above the 2.5 seconds of the hold, so the wait ends because the row is
    // freed and not because time ran out. The same 30 appears in the expected notice.
    core_->LockTimeout = 30;
    // The row is held for more than two seconds, so a notice repeated every second would come
    // twice and fail the count of one. Being a jthread declared after holder, it is joined before
    // holder is destroyed even if Pump throws.
    std::jthread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        holder.IBQuery_Basic->Transaction()->Rollback();
    });
    Pump("[COLOURS]\nCODE\tNAME\nAction = Modify\nR\tRose\n");
    release.join();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "COLOURS, line 7 has waited for over a second, most likely for a row that another "
                          "transaction holds; a record waits 30 seconds at most");
    // The holder's change was rolled back, so the value left is the load's.
    EXPECT_EQ(Rows("NAME", "COLOURS"), (std::vector<std::string>{"Rose"}));
}

TEST_F(CheckTest, UnattendedLoadWaitingForARowAnotherProcessHoldsSaysSoOnStandardError)
{
    db_.isql("INSERT INTO COLOURS VALUES ('R', 'Red');");
    testsupport::writeFile(files_.file("modify.dat"),
                           std::string(kDatabaseSection) + "[COLOURS]\nCODE\tNAME\nAction = Modify\nR\tRose\n");
    // The program looks for its alias file beside itself, so the copy goes into program_.
    std::filesystem::copy_file(SUITE_BIN_DIR "/datloader", program_.file("datloader"));
    TChildDataModule holder;
    holder.SetIniDatabase("Test");
    holder.IBQuery_Basic->SetSQL("update COLOURS set NAME = 'held' where CODE = 'R'");
    holder.IBQuery_Basic->ExecSQL();
    // The time starts before the process does, so the hold must cover its start-up and connection
    // as well as the second that has to pass before a notice.
    std::jthread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        holder.IBQuery_Basic->Transaction()->Rollback();
    });
    testsupport::ProcessOptions options;
    // A variable set to nullopt is taken out of the environment, so the program finds no display
    // and has to speak on standard error.
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    const testsupport::ProcessResult result =
        testsupport::runProcess(program_.file("datloader"), {"/in", files_.file("modify.dat")}, options);
    release.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // No option sets a limit in this run, so the 60 seconds are the program's own default.
    EXPECT_NE(result.err.find("datloader: COLOURS, line 7 has waited for over a second, most likely for a row that "
                              "another transaction holds; a record waits 60 seconds at most\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Rows("NAME", "COLOURS"), (std::vector<std::string>{"Rose"}));
}

TEST(SqlValueList, ItemsSplitAtTopLevelCommasAndConstantsAreTold)
{
    // Commas inside quotes or brackets do not split, so the five further commas here leave four
    // items, with the blanks around each one taken off.
    EXPECT_EQ(SqlListItems(" 'a, b', coalesce(1, 2) ,\"X,Y\", 'it''s, ok' "),
              (std::vector<std::string>{"'a, b'", "coalesce(1, 2)", "\"X,Y\"", "'it''s, ok'"}));
    // A constant is a single literal, optionally with a sign or the word DATE. Anything the server
    // must work out is none, even when its parts are constants, as in 1 + 1.
    const struct {
        const char* value;
        bool constant;
    } cases[] = {
        {"NULL", true},          {"true", true},         {"-12.5e3", true},     {".5", true},
        {"'O''Brien'", true},    {"DATE '2024-02-29'", true}, {"gen_id(G, 1)", false},
        {"next value for G", false}, {"'a' || 'b'", false}, {"1 + 1", false},  {"current_date", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSqlConstant(c.value), c.constant) << c.value;
    // A quoted name loses its outer quotes, has doubled quotes made single and keeps its case; an
    // unquoted one is put in upper case.
    EXPECT_EQ(FieldListNames(" ID, \"Unit \"\"x\"\"\" ,name"), (std::vector<std::string>{"ID", "Unit \"x\"", "NAME"}));
    // The first member tells whether the value is null. Constants come back as plain text without
    // quotes, doubled quotes or the word DATE, and a default TFieldValue is the null.
    EXPECT_EQ(ConstantValue("'O''Brien'"), (TFieldValue{false, "O'Brien"}));
    EXPECT_EQ(ConstantValue("DATE '2024-02-29'"), (TFieldValue{false, "2024-02-29"}));
    EXPECT_EQ(ConstantValue("null"), TFieldValue{});
    EXPECT_EQ(ConstantValue("-12.5"), (TFieldValue{false, "-12.5"}));
}

} // namespace
