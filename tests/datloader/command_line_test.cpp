// The program run as a process without a display: the command line, the
// exit status, messages on standard error and the summary on standard output.
// The program reads its alias file beside itself, so each test runs a copy
// of it from a folder of its own.

#include "process.h"
#include "charset_schema.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using testsupport::ProcessResult;
using testsupport::TempFolder;
using testsupport::TestDatabase;

namespace {

// Reading word by word drops blanks at both ends and also turns each run of blanks or line breaks
// inside into one space, so "\nG  \nR\n" becomes "G R".
std::string Trim(const std::string& text)
{
    std::string words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

// CHILD refers to COLOURS, so a record with a code that was not loaded before fails on the foreign
// key.
const char* const kSchema = R"(
CREATE TABLE COLOURS (CODE VARCHAR(5) NOT NULL PRIMARY KEY, NAME VARCHAR(40));
CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(5) REFERENCES COLOURS (CODE));
)";

const char* const kGoodFile = "[Database]\r\nalias = Test\r\n\r\n[COLOURS]\r\nCODE\tNAME\r\nAction = Clear\r\nR\tRed\r\nG\tGreen\r\n";

class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() : db_(kSchema)
    {
        // The copy and the alias file must lie in the same folder, since the program looks for the
        // aliases beside itself.
        std::filesystem::copy_file(SUITE_BIN_DIR "/datloader", program_.file("datloader"));
        testsupport::writeFile(program_.file("Firebird_Aliases.ini"), "[Databases]\nTest = " + db_.location() + "\n");
    }

    // Runs the program with no display, in the data folder, with `env` set on top.
    ProcessResult Run(const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env = {})
    {
        testsupport::ProcessOptions options;
        // nullopt removes a variable, so a desktop session in which the tests run cannot lend the
        // program its display.
        options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
        options.env.insert(env.begin(), env.end());
        // Relative names on the command line are looked up here. The folder differs from the
        // program's own, so a file wrongly sought beside the program would not be found.
        options.workingDirectory = data_.path();
        return testsupport::runProcess(program_.file("datloader"), args, options);
    }

    // Without the heading the output holds just the codes, so a search for a single letter cannot
    // hit a column name. The order is fixed because ColourCodes compares the whole list.
    std::string Colours() { return db_.isql("SET HEADING OFF;\nSELECT CODE FROM COLOURS ORDER BY 1;\n"); }
    // The codes on one line: "G R".
    std::string ColourCodes()
    {
        std::string colours = Colours();
        std::erase_if(colours, [](char ch) { return ch == '\r'; });
        std::replace(colours.begin(), colours.end(), '\n', ' ');
        return Trim(colours);
    }

    // A run with some options, and what it must end with.
    struct TOptionCase {
        std::vector<std::string> options;
        int exitCode;
        // An empty text here means that the table must be empty.
        const char* colours; // the codes in COLOURS afterwards
        const char* said;    // part of what it wrote
    };
    // Runs `command` with each case's options added.
    void RunCases(const std::vector<std::string>& command, const std::vector<TOptionCase>& cases)
    {
        // All cases share one database and run in the order given, so the rows one case leaves are
        // there for the next, and the expected codes must allow for that.
        for (const TOptionCase& c : cases) {
            std::vector<std::string> args = command;
            args.insert(args.end(), c.options.begin(), c.options.end());
            const ProcessResult result = Run(args);
            EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
            // The text may be on either stream, so both are searched together; a test that cares
            // which stream it was must call Run itself.
            EXPECT_NE((result.err + result.out).find(c.said), std::string::npos) << result.err << result.out;
            EXPECT_EQ(ColourCodes(), c.colours);
        }
    }

    TestDatabase db_;
    TempFolder program_;
    TempFolder data_;
};

// Each entry is looked for separately in the output, so the help may hold further lines, but the
// blanks and tabs within an entry must match exactly.
const char* const kHelpLines[] = {
    "Command line options:",
    "   /in filename\t- Specifies the data file to process",
    "   /show    \t- Show Application",
    "   /commit N\t- Commits after every N records (without it, after every record of a data file, after every "
    "10000 of a CSV file)",
    "   /?           \t- Gets this help",
};

TEST_F(CommandLineTest, NoOptionsLoadsNothingAndEndsWithSuccess)
{
    // A run without arguments must be silent on both streams as well as successful.
    const ProcessResult result = Run({});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

TEST_F(CommandLineTest, GoodFileByRelativeOrAbsolutePathIsLoadedAndReported)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // Both rounds load into the same table. The second reports 2 rows again, not 2 duplicates,
    // because the file clears the table first.
    for (const std::string& name : {std::string("colours.dat"), data_.file("colours.dat")}) {
        const ProcessResult result = Run({"/in", name});
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
        EXPECT_EQ(result.err, "") << name;
        EXPECT_EQ(result.out, "COLOURS: 2 rows inserted or updated, 0 duplicate keys skipped, "
                              "0 records with a wrong number of values skipped\n")
            << name;
    }
    EXPECT_NE(Colours().find("G"), std::string::npos);
    EXPECT_NE(Colours().find("R"), std::string::npos);
}

TEST_F(CommandLineTest, FailingStatementEndsWithFailureAndKeepsEarlierRows)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // The codes R and G must be in COLOURS before CHILD can refer to them; without them even the
    // first record of bad.dat would fail.
    ASSERT_EQ(Run({"/in", "colours.dat"}).exitCode, 0);

    testsupport::writeFile(data_.file("bad.dat"),
                           "[Database]\nalias = Test\n[CHILD]\nID\tCODE\n1\tR\n2\tXX\n3\tG\n");
    const ProcessResult result = Run({"/in", "bad.dat"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("violation of FOREIGN KEY constraint"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\r\nCHILD, line 6: 2\tXX\n"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("CHILD: 1 row inserted or updated"), std::string::npos) << result.out;
    // Without /commit a data file is committed after every record, so the first one stays when the
    // second fails.
    EXPECT_NE(db_.isql("SELECT ID FROM CHILD;").find("1"), std::string::npos);
    // Record 3 is valid in itself, so its absence shows that the load stopped at the failure
    // instead of passing over it.
    EXPECT_EQ(db_.isql("SELECT ID FROM CHILD WHERE ID = 3;").find("3"), std::string::npos);
}

TEST_F(CommandLineTest, CommitOptionLoadsInBatchesAndABadCountLoadsNothing)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // The count is no number, and the run must be refused before the file's Clear action or any
    // record reaches the table.
    const ProcessResult bad = Run({"/in", "colours.dat", "/commit", "none"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("/commit needs the number of records per commit, a whole number from 1 up, not \"none\""),
              std::string::npos)
        << bad.err;
    EXPECT_EQ(Colours().find("R"), std::string::npos);

    // The batch's commit is lost once it has run: the message names both records.
    testsupport::ProcessOptions options;
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt},
                   {"SUITE_FAULT", "commit:2:after:Error reading data from the connection"}};
    options.workingDirectory = data_.path();
    // The constructor has already put the ordinary program here, so the copy must be allowed to
    // overwrite it. This build is the one that acts on SUITE_FAULT; the folder belongs to this
    // test alone, so other tests keep the ordinary program.
    std::filesystem::copy_file(SUITE_FAULT_SEAM_BIN_DIR "/datloader", program_.file("datloader"),
                               std::filesystem::copy_options::overwrite_existing);
    const ProcessResult lost = testsupport::runProcess(program_.file("datloader"), {"/in", "colours.dat", "/commit", "5"}, options);
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_NE(lost.err.find("Whether the records of lines 7 to 8 (2 records) were loaded is unknown"), std::string::npos)
        << lost.err;
    // The rows are in the table although the run ended with failure. That is why the message must
    // call the outcome unknown and not say that nothing was loaded.
    EXPECT_NE(Colours().find("G"), std::string::npos);
}

TEST_F(CommandLineTest, UnknownAliasEndsWithFailureNamingFileAndAlias)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // The table is filled first so that the Clear action of the next file would have something to
    // delete.
    ASSERT_EQ(Run({"/in", "colours.dat"}).exitCode, 0);
    testsupport::writeFile(data_.file("elsewhere.dat"),
                           "[Database]\nalias = Nowhere\n[COLOURS]\nCODE\tNAME\nAction = Clear\nB\tBlue\n");
    const ProcessResult result = Run({"/in", "elsewhere.dat"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Unknown database alias \"Nowhere\""), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("elsewhere.dat"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // G is still there, so the unknown alias stopped the run before the Clear action took effect.
    EXPECT_NE(Colours().find("G"), std::string::npos);
}

TEST_F(CommandLineTest, LikelyMistakeIsWarnedAboutOnStandardErrorAndLoadsAsWritten)
{
    // The misspelt action is no error: the program warns, still ends with 0 and inserts the row.
    testsupport::writeFile(data_.file("typo.dat"), "[Database]\nalias = Test\n[COLOURS]\nCODE\tNAME\nAction = Modfy\nR\tRed\n");
    const ProcessResult result = Run({"/in", "typo.dat"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("warning: COLOURS: Action \"Modfy\" is none of"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("COLOURS: 1 row inserted"), std::string::npos) << result.out;
}

TEST_F(CommandLineTest, CsvFileIsReadOnceAsAStreamSoAPipeLoadsWhole)
{
    // A pipe gives its text once and is no regular file: it loads only when
    // the CSV file is streamed, never read whole into the text first.
    const std::string pipe = data_.file("colours.csv");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The writer's loop reads this flag while the main thread sets it, so it has to be atomic.
    std::atomic<bool> done = false;
    std::thread writer([&] {
        const std::string text = "CODE,NAME\r\nR,Red\r\nG,Green\r\n";
        bool written = false;
        // Writes the text to the first reader; any later reader gets an
        // empty pipe at once instead of waiting.
        while (!done) {
            // Opening a pipe for writing without blocking fails at once while nobody reads it, and
            // the loop tries again 20 ms later. A blocking open would wait for ever if the program
            // never opened the pipe, and the join below would hang with it.
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                // The text is only 27 bytes and fits into the pipe in one write. Once it has gone
                // out whole it is not sent again, so a program that opened the file a second time
                // would find it empty.
                if (!written)
                    written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                // Closing the only writing end is what gives the reader its end of file.
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const ProcessResult result = Run({"/in", pipe, "/alias", "Test", "/table", "COLOURS", "/commit", "10"});
    // This must come before the join, as the writer leaves its loop only when the flag is set.
    done = true;
    writer.join();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("COLOURS: 2 rows inserted or updated"), std::string::npos) << result.out;
    EXPECT_EQ(Trim(Colours()), "G R");
}

TEST_F(CommandLineTest, CsvFileIsLoadedIntoTheTableNamedAndItsExitStatusTellsOfRejects)
{
    testsupport::writeFile(data_.file("colours.csv"), "CODE;NAME\r\nR;Red\r\nTOOLONG;Bad\r\nG;Green\r\n");
    RunCases({"/in", "colours.csv", "/alias", "Test", "/table", "COLOURS", "/delimiter", ";"},
             {
                 {{"/check"}, 1, "", "line 3: "},
                 {{}, 1, "R", "COLOURS, line 3: TOOLONG;Bad"},
                 {{"/clear", "/rejects", "rejects.csv"}, 5, "G R", "COLOURS: 2 rows inserted or updated"},
             });
}

TEST_F(CommandLineTest, DataFileCheckAndRejectsEndWithTheStatusTheLoadWouldHave)
{
    testsupport::writeFile(data_.file("colours.dat"),
                           "[Database]\r\nalias = Test\r\n[COLOURS]\r\nCODE\tNAME\r\nR\tRed\r\nTOOLONG\tBad\r\nG\tGreen\r\n");
    // Neither check writes a row, so the load in the third case starts from an empty table and
    // needs no clearing. The exit status of a check follows the load it stands for: 1 where the
    // load would stop at the bad record, 5 where it would set it aside.
    RunCases({"/in", "colours.dat"},
             {
        {{"/check"}, 1, "", "The check found 1 problem and loaded nothing:\r\nCOLOURS, line 6: CODE: arithmetic exception"},
        {{"/check", "/rejects", "rejects.dat"}, 5, "", "COLOURS, line 6: "},
        {{"/rejects", "rejects.dat"}, 5, "G R", "COLOURS: 2 rows inserted or updated, 0 duplicate keys skipped, "
                                                "0 records with a wrong number of values skipped, 1 record rejected"},
             });
    // The rejects file was named without a folder, so it is expected in the working folder and not
    // beside the program.
    EXPECT_NE(testsupport::readFile(data_.file("rejects.dat")).find("TOOLONG\tBad\r\n// COLOURS, line 6: "),
              std::string::npos);
}

TEST_F(CommandLineTest, CsvCheckThatFindsNothingSaysHowManyRecordsItChecked)
{
    testsupport::writeFile(data_.file("colours.csv"), "CODE,NAME\r\nR,Red\r\nG,Green\r\n");
    // The table must be empty after a check that passes, too: the count is of records checked, not
    // of rows loaded.
    RunCases({"/in", "colours.csv", "/alias", "Test", "/table", "COLOURS"},
             {{{"/check"}, 0, "", "COLOURS: 2 records checked\n"}});
}

TEST_F(CommandLineTest, WordAfterAnOptionThatTakesAValueIsThatValueWhateverItStartsWith)
{
    // The path begins with a slash like an option, and must lie directly under the root to look
    // like one. The process id keeps the name from meeting an existing file.
    const std::string atTheTop = "/datloader-test-" + std::to_string(getpid()) + ".csv";
    // The test rests on the file being missing, so it stops here if there is one.
    ASSERT_FALSE(std::filesystem::exists(atTheTop));
    const ProcessResult result = Run({"/in", atTheTop, "/alias", "Test", "/table", "COLOURS"});
    // Status 2 means that the word was taken as a file name; read as an unknown option it would
    // have given 3 and the help.
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("File not found"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(atTheTop + "\n"), std::string::npos) << result.err;
}

TEST_F(CommandLineTest, MissingFileIsReportedByThePathGivenInTheCurrentFolderAndLoadsNothing)
{
    // The second name lies in a folder that does not exist either, and it must be reported in the
    // same way.
    for (const char* given : {"missing.dat", "sub/missing.dat"}) {
        const ProcessResult result = Run({"/in", given});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("File not found"), std::string::npos) << result.err;
        // The name was given relative to the working folder, but the message must show the full
        // path, with the line ending right after it.
        EXPECT_NE(result.err.find(data_.file(given) + "\n"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(CommandLineTest, HelpOrUnknownOptionShowsTheHelpAndLoadsNothing)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // Both command lines also name a good file, so an empty table afterwards shows that the
    // options are all judged before loading starts. /ini begins with the letters of /in, and must
    // count as unknown instead of being taken for it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/in", "colours.dat", "/?"},
                                                 std::vector<std::string>{"/in", "colours.dat", "/ini", "x.ini"}}) {
        const ProcessResult result = Run(args);
        EXPECT_EQ(result.exitCode, 3) << args.back();
        for (const char* line : kHelpLines)
            EXPECT_NE(result.err.find(line), std::string::npos) << args.back() << " lacks: " << line;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(Colours().find("R"), std::string::npos);
}

TEST_F(CommandLineTest, QtsOwnOptionsAreNotTheLoadersWithoutADisplay)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // Some of these options take a value in the next word and -reverse takes none, so the program
    // must know which words belong together: Fusion left over by itself would be a stray word on
    // the command line. They are given with one dash and with two.
    for (const std::vector<std::string>& qt :
         {std::vector<std::string>{"-platform", "offscreen"},
          std::vector<std::string>{"-reverse", "--style", "Fusion", "-platform", "minimal:enable_fonts"}}) {
        std::vector<std::string> args = qt;
        args.insert(args.end(), {"/in", "colours.dat"});
        const ProcessResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << qt[0] << ": " << result.err;
        EXPECT_NE(result.out.find("COLOURS: 2 rows inserted"), std::string::npos) << qt[0] << ": " << result.out;
    }
}

TEST_F(CommandLineTest, ShowWithoutDisplayEndsWithAMessage)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // The file is good, so the empty table shows that the missing display ended the run before any
    // loading.
    const ProcessResult result = Run({"/in", "colours.dat", "/show"});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.err.find("/show needs a display"), std::string::npos) << result.err;
    EXPECT_EQ(Colours().find("R"), std::string::npos);
}

TEST_F(CommandLineTest, WithADisplayTheWindowLoadsTheFileAndClosesWithSuccess)
{
    // The test needs a virtual display, and is skipped rather than failed on a machine without the
    // tool for it.
    if (!std::filesystem::exists("/usr/bin/xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    testsupport::ProcessOptions options;
    // Only the platform choice is removed, since a value such as offscreen would keep the window
    // off the display; xvfb-run sets DISPLAY for the program itself.
    options.env = {{"QT_QPA_PLATFORM", std::nullopt}};
    options.workingDirectory = data_.path();
    // A window that does not close by itself would keep the test waiting for ever. The timeout
    // ends it after 120 seconds with a status other than 0, and -a makes xvfb-run pick a free
    // display number.
    const ProcessResult result = testsupport::runProcess(
        "timeout", {"120", "xvfb-run", "-a", program_.file("datloader"), "/in", "colours.dat"}, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(Colours().find("G"), std::string::npos);
}

// Where no engine root can be made, the program runs the engine from the
// package's own root rather than failing.
TEST_F(CommandLineTest, WithoutACacheFolderTheEngineRunsFromThePackagesRoot)
{
    testsupport::writeFile(data_.file("colours.dat"), kGoodFile);
    // /dev/null is no folder, so nothing can be created below it, whatever rights the user has.
    // FIREBIRD is removed so that a root set in the tester's environment cannot serve instead.
    const ProcessResult r = Run({"/in", "colours.dat"}, {{"XDG_CACHE_HOME", "/dev/null/cache"}, {"FIREBIRD", std::nullopt}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(Colours().find("R"), std::string::npos);
}

// A UTF-8 and a Windows-1252 data file load the same characters into
// columns of several character sets; a character a column cannot hold
// stops the load at its line, with that record not written.
TEST_F(CommandLineTest, LoadsUtf8AndWindows1252FilesIntoColumnsOfEachCharacterSet)
{
    TestDatabase people(testsupport::kCharsetSchema);
    // The alias file is written anew, so in this test the name Test leads to the PEOPLE database
    // and no longer to db_.
    testsupport::writeFile(program_.file("Firebird_Aliases.ini"), "[Databases]\nTest = " + people.location() + "\n");
    const std::string header = "[Database]\r\nalias = Test\r\n\r\n[PEOPLE]\r\nID\tWESTERN\tLATIN\tCYRILLIC\tUNI\tRAW\r\n";
    testsupport::writeFile(data_.file("utf8.dat"), header + "1\tZürich € Œuvre\tÄrger ß\tПривет\tÆrø Café 日本\tnaïve\r\n");
    // A hex escape takes in every hex digit after it, so each one must be followed by a character
    // that is none, as the r after \xFC. The Cyrillic column gets plain letters because
    // Windows-1252 has no Cyrillic ones.
    testsupport::writeFile(data_.file("cp1252.dat"), header + "2\tZ\xFCrich \x80 \x8Cuvre\t\xC4rger \xDF\tOk\tCaf\xE9\tna\xEFve\r\n");
    for (const char* file : {"utf8.dat", "cp1252.dat"}) {
        ProcessResult r = Run({"/in", file});
        EXPECT_EQ(r.exitCode, 0) << file << ": " << r.out << r.err;
    }
    testsupport::writeFile(data_.file("refused.dat"), header + "3\tGood\tb\tc\td\te\r\n4\tПривет\tb\tc\td\te\r\n");
    ProcessResult refused = Run({"/in", "refused.dat"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("Cannot transliterate character between character sets"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("PEOPLE, line 7: 4\tПривет"), std::string::npos) << refused.err;

    // The first number counts all rows: 1, 2 and 3, without the refused 4. The second counts those
    // whose texts match, which are rows 1 and 2, so both encodings gave the same characters. RAW
    // is cast to UTF-8 to be compared as text. Only record 1 has Cyrillic and Japanese text, so
    // that is read from its row alone.
    const std::string counts = people.isql(
        "SET HEADING OFF;\nSELECT COUNT(*) || '/' || SUM(IIF(WESTERN = 'Zürich € Œuvre' AND LATIN = 'Ärger ß' AND "
        "CAST(RAW AS VARCHAR(20) CHARACTER SET UTF8) = 'naïve', 1, 0)) FROM PEOPLE;\nSELECT CYRILLIC, UNI FROM PEOPLE WHERE ID = 1;\n");
    EXPECT_NE(counts.find("3/2"), std::string::npos) << "the two files' rows and the first of the third: " << counts;
    for (const char* text : {"Привет", "Ærø Café 日本"})
        EXPECT_NE(counts.find(text), std::string::npos) << counts;
}

} // namespace
