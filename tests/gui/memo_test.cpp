// The text box as the library's text control, read and written by a file component.
#include "Memo.h"

#include "ktFile_IO.h"
#include "test_database.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(GuiMemo, LinesTextAndModifiedFlag)
{
    gui::TMemo memo;
    memo.SetLines(TStringList{"select *", "from PARTS"});
    EXPECT_EQ(memo.toPlainText(), "select *\nfrom PARTS");
    EXPECT_EQ(memo.Text(), "select *\r\nfrom PARTS");
    EXPECT_EQ(memo.Lines(), (TStringList{"select *", "from PARTS"}));

    memo.SetModified(false);
    QTest::keyClicks(&memo, "x");
    EXPECT_TRUE(memo.Modified());
    memo.SetModified(false);
    EXPECT_FALSE(memo.Modified());

    memo.SetText("one\r\ntwo");
    EXPECT_EQ(memo.Lines(), (TStringList{"one", "two"}));
    EXPECT_EQ(memo.Text(), "one\r\ntwo");
}

TEST(GuiMemo, FileComponentReadsIntoAndSavesFromTheTextBox)
{
    testsupport::TempFolder folder;
    testsupport::writeFile(folder.file("rows.dat"), "[Database]\r\nalias=Demo\r\n");
    gui::TMemo memo;
    TktFile_IO file;
    file.SetControl(&memo);
    file.OpenFile(folder.file("rows.dat"));
    EXPECT_EQ(memo.toPlainText(), "[Database]\nalias=Demo");
    EXPECT_FALSE(memo.Modified());

    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "x");
    EXPECT_TRUE(file.Modified());
    file.Save();
    EXPECT_FALSE(memo.Modified());
    EXPECT_EQ(testsupport::readFile(folder.file("rows.dat")), "[Database]\r\nalias=Demo\r\nx\r\n");
}

} // namespace
