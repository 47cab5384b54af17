// The text box as the library's text control, read and written by a file component.
#include "Memo.h"

#include "ktFile_IO.h"
#include "test_database.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// toPlainText() separates lines with a line feed while Text() uses CRLF, so the same two lines are
// checked through both.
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

// OpenFile fills the memo given to SetControl and leaves it unmodified; Save writes it back and
// clears the flag again. The file's last CRLF shows as no extra empty line.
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

    // Ctrl+End moves to the end of the text, so Return and x make a third line, which Save ends
    // with a CRLF.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, "x");
    EXPECT_TRUE(file.Modified());
    file.Save();
    EXPECT_FALSE(memo.Modified());
    EXPECT_EQ(testsupport::readFile(folder.file("rows.dat")), "[Database]\r\nalias=Demo\r\nx\r\n");
}

// Key presses carrying text beyond ASCII, as a keyboard layout delivers them.
void TypeText(QWidget& widget, const QString& text)
{
    // The key code is unknown, so the character travels only in the event's text; sendEvent
    // delivers at once, so the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

TEST(GuiMemo, EightBitFilesShowTheirCharactersAndSaveTheirOwnBytes)
{
    // In the first case byte 80 is the euro sign, and 81, which the code page leaves undefined,
    // shows as U+0081 so that it can be written back. In the last case a lone E9 is not valid
    // UTF-8, so it is read as a single-byte character in spite of the mark.
    const struct {
        const char* what;
        std::string bytes;
        QString shown;
    } cases[] = {
        {"Windows-1252", "name=Caf\xE9 \x80\x81\r\n", QString::fromUtf8("name=Caf\u00E9 \u20AC\u0081")},
        {"UTF-8", "name=Caf\xC3\xA9\r\n", QString::fromUtf8("name=Caf\u00E9")},
        {"UTF-8 with its mark", "\xEF\xBB\xBFname=Caf\xC3\xA9\r\n", QString::fromUtf8("name=Caf\u00E9")},
        {"Latin-1 with a mark", "\xEF\xBB\xBFname=Caf\xE9\r\n", QString::fromUtf8("name=Caf\u00E9")},
    };
    testsupport::TempFolder folder;
    for (const auto& c : cases) {
        testsupport::writeFile(folder.file("rows.dat"), c.bytes);
        gui::TMemo memo;
        TktFile_IO file;
        file.SetControl(&memo);
        file.OpenFile(folder.file("rows.dat"));
        EXPECT_EQ(memo.toPlainText(), c.shown) << c.what;
        EXPECT_EQ(memo.Lines(), (TStringList{c.shown.toStdString()})) << c.what << ": the lines are UTF-8";
        // Saving without an edit must give back the same bytes, a leading mark included.
        file.Save();
        EXPECT_EQ(testsupport::readFile(folder.file("rows.dat")), c.bytes) << c.what;

        QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
        TypeText(memo, QString::fromUtf8("\u00FC"));
        file.Save();
        // The expected bytes are the original without its final CRLF, the typed letter, then CRLF.
        // Only the valid UTF-8 cases contain a C3 byte, so they expect C3 BC and the others FC.
        EXPECT_EQ(testsupport::readFile(folder.file("rows.dat")),
                  c.bytes.substr(0, c.bytes.size() - 2) +
                      (c.bytes.find("\xC3") == std::string::npos ? "\xFC" : "\xC3\xBC") + "\r\n")
            << c.what << ": typed text in the file's own encoding";
    }
}

TEST(GuiMemo, TextTheCodePageLacksIsSavedAsUtf8)
{
    testsupport::TempFolder folder;
    testsupport::writeFile(folder.file("rows.dat"), "Caf\xE9\r\n");
    gui::TMemo memo;
    TktFile_IO file;
    file.SetControl(&memo);
    file.OpenFile(folder.file("rows.dat"));
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    // Windows-1252 has no U+4E2D, so the whole file changes encoding: the old E9 becomes C3 A9 and
    // the new character E4 B8 AD, with no mark in front.
    TypeText(memo, QString::fromUtf8(" \u4E2D"));
    file.Save();
    EXPECT_EQ(testsupport::readFile(folder.file("rows.dat")), "Caf\xC3\xA9 \xE4\xB8\xAD\r\n");
}

} // namespace
