// What Sqlbench writes to files: an export on a full disk leaves the file
// that was there, and the history file is shared by several windows.
#include "sqlbench_fixture.h"

#include "small_tmpfs.h"

#include <QStatusBar>

#include <filesystem>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;
using testsupport::readFile;
using testsupport::writeFile;

// Checks what is left on disk when writing goes wrong or is shared. The export test fills a small
// mounted disk and compares the folder afterwards, using this sorted listing because directory
// order is not fixed. The history tests write a history file before the window starts, run
// statements, then destroy the form and start again to see what was really stored.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SqlbenchWindow, AnExportToAFullDiskSaysWhyAndLeavesThePreviousFile)
{
    testsupport::SmallTmpfs disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs can be mounted only as root";
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // Up to 400 rows with a 400-character column make about 160,000 characters, more than the disk
    // is expected to hold.
    Run("Stock", "select first 400 a.RDB$TYPE, cast(lpad('', 400, 'x') as varchar(400)) "
                 "from RDB$TYPES a cross join RDB$TYPES b");
    ASSERT_TRUE(errors.empty()) << errors.front();
    const std::string target = disk.file("out.csv");
    writeFile(target, "previous\r\n");
    // Stands in for the file dialog, so the click goes straight on to the export.
    form->ChooseExportFile = [&] { return QString::fromStdString(target); };
    Click(form->Export_UIButton);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("No space left on device"), std::string::npos) << errors.front();
    const QString status = form->statusBar()->currentMessage();
    EXPECT_TRUE(status.startsWith("Export failed: ") && status.contains("No space left on device")) << status.toStdString();
    EXPECT_EQ(readFile(target), "previous\r\n");
    // The listing also shows that the failed export left no partly written file beside the old
    // one.
    EXPECT_EQ(FilesIn(disk.path()), std::vector<std::string>{"out.csv"});
}

class SqlbenchHistory : public SqlbenchWindow {
protected:
    // The base class is built first, so configHome is ready here. The folder itself may not exist
    // yet, which is why the tests create it before writing.
    const std::string historyFile = configHome.file("sqlbench_history.json");
    std::string Aliases(const TestDatabase& db) const { return "[Databases]\r\nStock = " + db.location() + "\r\n"; }
    QString ItemTip(int index) const { return form->History_ComboBox->itemData(index, Qt::ToolTipRole).toString(); }
};

TEST_F(SqlbenchHistory, TwoWindowsKeepEachOthersEntriesWithAliasTimeAndOutcome)
{
    TestDatabase db(PartsSchema);
    std::filesystem::create_directories(ktSuite::ConfigFolder());
    writeFile(historyFile, "[\"select 1 from rdb$database\"]"); // as older versions wrote it
    Start(Aliases(db));
    TChild_DataModule otherSession(TSessionProgram::Sqlbench);
    // This window opens before the first one runs anything, so it must pick up that later entry
    // from the file instead of writing back only what it knew at its start.
    TForm1 other(otherSession);
    Run("Stock", "select ID from PARTS");
    other.Database_ComboBox->setEditText("Stock");
    other.Input_Query_UIMemo->setPlainText("select NOPE from PARTS");
    QTest::mouseClick(other.Run_Query_UIButton, Qt::LeftButton);
    // Run works on the fixture's form, so the second window is filled, clicked and waited for by
    // hand.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.Running(); }, 120000));
    ASSERT_EQ(errors.size(), 1u); // the other window's failed text
    Run("Stock", "select NAME from PARTS");

    form.reset();
    Start(Aliases(db));
    // One entry from the old file plus three runs make 4, listed newest first, the failed one
    // included.
    ASSERT_EQ(form->History_ComboBox->count(), 4);
    const char* const texts[] = {"select NAME from PARTS", "select NOPE from PARTS", "select ID from PARTS",
                                 "select 1 from rdb$database"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form->History_ComboBox->itemText(i).toStdString(), texts[i]);
    EXPECT_TRUE(ItemTip(0).startsWith("Stock · ") && ItemTip(0).endsWith(" · ran")) << ItemTip(0).toStdString();
    EXPECT_TRUE(ItemTip(1).endsWith(" · failed")) << ItemTip(1).toStdString();
    EXPECT_FALSE(form->History_ComboBox->itemIcon(1).isNull());
    EXPECT_TRUE(form->History_ComboBox->itemIcon(0).isNull());
    // The old format held only the text, so this entry has no alias or time to show.
    EXPECT_EQ(ItemTip(3), "ran");
}

TEST_F(SqlbenchHistory, AFileThatIsNotAHistoryIsSetAsideAndNeverOverwritten)
{
    TestDatabase db(PartsSchema);
    std::filesystem::create_directories(ktSuite::ConfigFolder());
    writeFile(historyFile, "not a history");
    Start(Aliases(db));
    const QString problem = form->History_Problem_UILabel->text();
    EXPECT_TRUE(problem.startsWith("History not read: ") && problem.contains(" set aside as ")) << problem.toStdString();
    // " set aside as " is 14 characters long, so the rest of the label from there on is the new
    // file's path.
    const std::string aside = problem.mid(problem.indexOf(" set aside as ") + 14).toStdString();
    EXPECT_EQ(readFile(aside), "not a history");
    // This run stores a new history, which must go to a fresh file and leave the one set aside
    // untouched.
    Run("Stock", "select ID from PARTS");
    EXPECT_EQ(readFile(aside), "not a history");
    form.reset();
    Start(Aliases(db));
    EXPECT_FALSE(form->History_Problem_UILabel->isVisible());
    ASSERT_EQ(form->History_ComboBox->count(), 1);
    EXPECT_EQ(form->History_ComboBox->itemText(0), "select ID from PARTS");
}

} // namespace
