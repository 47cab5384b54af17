// The export path on a real embedded database: the format chosen by the file
// name, parameters, and a file that is either whole or not touched at all.
#include "DataExport.h"

#include "IBDatabase.h"
#include "small_tmpfs.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

using testsupport::TempFolder;
using testsupport::TestDatabase;
using testsupport::readFile;
using testsupport::writeFile;

// Only the part after the last dot counts: "out.tsv.csv" is Csv. A name without a dot falls back
// to Csv, even when the whole name is "tsv".
TEST(ExportFormat, TheFileNamesEndingChoosesTabsOrCommasInAnyCase)
{
    const struct {
        const char* name;
        gui::TDelimitedFormat format;
    } cases[] = {
        {"out.csv", gui::TDelimitedFormat::Csv}, {"OUT.TSV", gui::TDelimitedFormat::Tsv},
        {"out.Txt", gui::TDelimitedFormat::Tsv}, {"out", gui::TDelimitedFormat::Csv},
        {"out.tsv.csv", gui::TDelimitedFormat::Csv}, {"tsv", gui::TDelimitedFormat::Csv},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::ExportFormatFor(c.name), c.format) << c.name;
}

// Every test gets a database of its own with three rows, one of them with a comma in its text and
// one with a NULL, and an empty folder to export into.
class DataExport : public ::testing::Test {
protected:
    DataExport()
    {
        database.SetDatabaseName(db.location());
        database.Open();
    }
    // The names in `folder` but the ones given: what an export left behind.
    static std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before they are compared
        // with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    TestDatabase db{"CREATE TABLE T (N INTEGER, S VARCHAR(10));"
                    "INSERT INTO T VALUES (1, 'a,b');"
                    "INSERT INTO T VALUES (2, NULL);"
                    "INSERT INTO T VALUES (3, 'c');"
                    "COMMIT;"};
    TIBDatabase database;
    TempFolder folder;
};

// The parameter 3 keeps the rows with N below 3, so two of the three are written. The comma in
// "a,b" forces quotes in the comma format only, and the NULL of row 2 becomes an empty field.
TEST_F(DataExport, WritesTheRowsOfASelectWithParametersInTheFormatOfTheName)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"out.CSV", "N,S\r\n1,\"a,b\"\r\n2,\r\n"}, {"out.tsv", "N\tS\r\n1\ta,b\r\n2\t\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const gui::TExportResult result = gui::ExportSelect(
            database, "select N, S from T where N < ? order by N", {{false, "3"}}, QString::fromStdString(folder.file(c.name)), {});
        EXPECT_TRUE(result.Complete);
        EXPECT_EQ(result.Rows, 2u);
        EXPECT_EQ(readFile(folder.file(c.name)), c.text);
    }
    // Nothing but the two targets may remain, so a working file left by an export would fail here.
    // The capital C sorts before the small t.
    EXPECT_EQ(Files(folder.path()), (std::vector<std::string>{"out.CSV", "out.tsv"}));
}

// A stop, a database error and a full disk: the file there before stays as it was.
TEST_F(DataExport, AnExportThatDoesNotEndLeavesThePreviousFileUntouched)
{
    testsupport::SmallTmpfs disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs can be mounted only as root";
    const std::string target = disk.file("out.csv");
    // Joining the 3 rows of T with 20 others gives 60 rows of 8000 characters, about 480,000 in
    // all, to fill the small disk.
    const std::string wide = "select N, cast(lpad('', 8000, 'x') as varchar(8000)) from T, (select 1 as X from rdb$types rows 20) R";
    const struct {
        const char* what;
        std::string sql;
        gui::TExportProgress progress;
        const char* error; // part of the message, or empty for a stop
    } cases[] = {
        {"stopped", "select N from T", [](std::uint64_t) { return false; }, ""},
        {"database error", "select 1 / (N - 2) from T", {}, "divide by zero"},
        {"full disk", wide, {}, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, so damage done by one case cannot carry over into the
        // next.
        writeFile(target, "previous\r\n");
        // There are two ways out: a stop returns with Complete false, while an error throws. Each
        // path also checks that it was the expected one, through whether the case names an error
        // text.
        try {
            const gui::TExportResult result = gui::ExportSelect(database, c.sql, {}, QString::fromStdString(target), c.progress);
            EXPECT_FALSE(*c.error) << "no error";
            EXPECT_FALSE(result.Complete);
        } catch (const std::exception& e) {
            // Searching for an empty text always succeeds, so for the stopped case only the next
            // check notices an unexpected exception.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_TRUE(*c.error) << e.what();
        }
        EXPECT_EQ(readFile(target), "previous\r\n");
        // The target is the only file left on the disk, so the unfinished output has been removed
        // as well.
        EXPECT_EQ(Files(disk.path()), std::vector<std::string>{"out.csv"});
    }
}

} // namespace
