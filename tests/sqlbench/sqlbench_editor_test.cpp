// Sqlbench's editor as a user keeps it open all day: script files opened and
// saved with the keys, unsaved text never dropped without asking and kept
// across restarts and a killed process, History undone, the SQL scanner's
// reading in the window, Find and Replace.
#include "sqlbench_fixture.h"

#include "SqlScript.h"
#include "ktScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextLayout>

#include <sys/stat.h>

#include <csignal>

namespace {

using namespace sqlbenchtest;
using testsupport::readFile;
using testsupport::TestDatabase;
using testsupport::writeFile;

// Plays a user's day in the editor: opening and saving scripts, closing, restarting, undoing,
// searching. Keys go to the real window, while the scripted dialogs hand out queued answers in
// order and record each question in Calls, so answers must be queued before the key that needs
// them. A restart is played by destroying the form and calling Start again on the same
// configuration folder, where unsaved text and history are kept. Tests with signals use a separate
// driver process instead.
class SqlbenchEditor : public SqlbenchWindow {
protected:
    gui::TMemo* editor() const { return form->Input_Query_UIMemo; }
    std::string Text() const { return editor()->toPlainText().toStdString(); }
    // A key pressed in the editor of the active window.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) const
    {
        // Shortcuts reach only the active window, so the form is activated and waited for before
        // each key. Ctrl is the default modifier: Key(Qt::Key_S) is Ctrl+S, while F3 has to pass
        // NoModifier.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(editor(), static_cast<Qt::Key>(key), modifiers);
    }
    // Types at the end of the text, as a user does.
    void TypeAtEnd(const QString& text) const
    {
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), text);
    }
    std::string Status() const { return form->statusBar()->currentMessage().toStdString(); }
    std::string Title() const { return form->windowTitle().toStdString(); }
    std::string UnsavedFolder() const { return configHome.file("sqlbench-unsaved"); }

    TktScriptedDialogs dialogs;
    TktDialogsScope dialogsScope{dialogs};
};

TEST_F(SqlbenchEditor, CtrlOOpensAScriptAndCtrlSWritesTheChangeWithTheFilesLineEnds)
{
    Start("");
    EXPECT_EQ(Title(), "Sqlbench");
    const std::string script = folder.file("stock.sql");
    writeFile(script, "select 1 from rdb$database;\r\n");
    dialogs.QueueOpenFile(script);
    Key(Qt::Key_O);
    EXPECT_EQ(Text(), "select 1 from rdb$database;\n");
    EXPECT_EQ(Title(), "stock.sql - Sqlbench");
    TypeAtEnd("select 2 from rdb$database;");
    EXPECT_EQ(Title(), "*stock.sql - Sqlbench");
    Key(Qt::Key_S);
    // The editor holds plain "\n"; the file's "\r\n" returns at the one line break, and nothing is
    // added after the last statement.
    EXPECT_EQ(readFile(script), "select 1 from rdb$database;\r\nselect 2 from rdb$database;");
    EXPECT_EQ(Title(), "stock.sql - Sqlbench");
    EXPECT_EQ(dialogs.Calls.size(), 1u); // the open dialog only: Save asks nothing for a file it has
    EXPECT_EQ(form->Script->RecentFiles().value(0).toStdString(), script);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SqlbenchEditor, AFileThatIsNotUtf8IsReadAsWindows1252AndSavedBackSo)
{
    Start("");
    const std::string script = folder.file("legacy.sql");
    // The byte E9 followed by a quote is not valid UTF-8, which forces the fallback to
    // Windows-1252, where it is é.
    writeFile(script, "insert into T values ('caf\xE9');\n");
    dialogs.QueueOpenFile(script);
    Key(Qt::Key_O);
    EXPECT_EQ(Text(), "insert into T values ('café');\n");
    EXPECT_NE(Status().find("Windows-1252"), std::string::npos) << Status();
    editor()->moveCursor(QTextCursor::End);
    editor()->insertPlainText(QString::fromUtf8("-- \u00fc")); // keys of QTest are ASCII only
    Key(Qt::Key_S);
    // Both é and ü go back as one byte, E9 and FC; UTF-8 would have written two for each.
    EXPECT_EQ(readFile(script), "insert into T values ('caf\xE9');\n-- \xFC");
}

TEST_F(SqlbenchEditor, SaveAsWritesANewFileAndAsksBeforeOverwritingAnother)
{
    Start("");
    editor()->setPlainText("select 1 from rdb$database");
    const std::string existing = folder.file("other.sql");
    writeFile(existing, "keep me");
    // Two answers are used in turn: the chosen name, then No to the overwrite question that this
    // name raises.
    dialogs.QueueSaveFile(existing);
    dialogs.QueueAnswer(TktModalResult::No);
    form->Script->SaveAs();
    EXPECT_EQ(readFile(existing), "keep me");
    EXPECT_EQ(dialogs.Calls.back().Text, "OK to overwrite " + existing);
    const std::string fresh = folder.file("fresh.sql");
    dialogs.QueueSaveFile(fresh);
    // The refused overwrite left the text without a file, so Ctrl+S asks for a name again. Nothing
    // is called fresh.sql yet, so no second question follows.
    Key(Qt::Key_S); // a text without a file asks for a name
    EXPECT_EQ(readFile(fresh), "select 1 from rdb$database");
    EXPECT_EQ(Title(), "fresh.sql - Sqlbench");
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST_F(SqlbenchEditor, ClosingWithUnsavedTextAsksAndCancelKeepsTheWindow)
{
    Start("");
    TypeAtEnd(" -- mine");
    // Cancel makes close() return false and leaves the window open, which the second half of the
    // test relies on.
    dialogs.QueueAnswer(TktModalResult::Cancel);
    EXPECT_FALSE(form->close());
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "Save the changes to Untitled?");
    EXPECT_EQ(dialogs.Calls[0].Caption, "Save Changes");
    EXPECT_TRUE(form->isVisible());

    const std::string saved = folder.file("mine.sql");
    // Yes alone is not enough for an untitled text: the save then asks for a file name, so that
    // answer is queued behind it.
    dialogs.QueueAnswer(TktModalResult::Yes);
    dialogs.QueueSaveFile(saved);
    EXPECT_TRUE(form->close());
    // Closing does not destroy the form, so its text can still be read here.
    EXPECT_EQ(readFile(saved), Text());
}

TEST_F(SqlbenchEditor, TextDiscardedOnCloseDoesNotComeBack)
{
    Start("");
    editor()->selectAll();
    QTest::keyClicks(editor(), "select 'discard me' from rdb$database");
    dialogs.QueueAnswer(TktModalResult::No);
    EXPECT_TRUE(form->close());
    // The old form has to be gone before Start, so that the new window finds only what was left on
    // disk.
    form.reset();
    Start("");
    EXPECT_EQ(Text().find("discard me"), std::string::npos) << Text();
}

TEST_F(SqlbenchEditor, OpeningAnotherFileOverUnsavedTextAsksFirst)
{
    Start("");
    TypeAtEnd(" -- mine");
    const std::string mine = Text();
    dialogs.QueueAnswer(TktModalResult::Cancel);
    Key(Qt::Key_O);
    EXPECT_EQ(Text(), mine);
    // A count of 2 would mean that the file dialog came up although the question was cancelled.
    ASSERT_EQ(dialogs.Calls.size(), 1u); // the question, no open dialog
    EXPECT_EQ(dialogs.Calls[0].CallKind, TktScriptedDialogs::Kind::Message);
    dialogs.QueueAnswer(TktModalResult::Cancel);
    Key(Qt::Key_N);
    EXPECT_EQ(Text(), mine);
}

// The driver's window types a text and is then ended by a signal.
void TypeInAProcessAndEndIt(const std::string& aliasFile, const QString& text, int signal)
{
    // A process of its own is needed, because SIGKILL would otherwise end the test program.
    QProcess driver;
    driver.start(SUITE_BIN_DIR "/editor_driver", {QString::fromStdString(aliasFile), text});
    ASSERT_TRUE(driver.waitForStarted());
    // The signal waits for the driver's "kept", since a process hit by SIGKILL gets no chance to
    // write anything more.
    while (!driver.readAllStandardOutput().contains("kept"))
        ASSERT_TRUE(driver.waitForReadyRead(30000)) << driver.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(driver.processId()), signal);
    ASSERT_TRUE(driver.waitForFinished(30000));
    // SIGTERM has to lead to an orderly exit with code 0. SIGKILL leaves no exit code of the
    // program's own to check.
    if (signal == SIGTERM) {
        EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    }
}

TEST_F(SqlbenchEditor, ARestartAfterSigkillShowsTheUnsavedTextInAFileOnlyItsUserReads)
{
    writeFile(folder.file("aliases.ini"), "[Databases]\r\n");
    TypeInAProcessAndEndIt(folder.file("aliases.ini"), "create user H42_U password 'secret'", SIGKILL);
    Start("");
    EXPECT_NE(Text().find("create user H42_U password 'secret'"), std::string::npos) << Text();
    // Restored text still counts as changed, as no script file holds it; hence the star in the
    // title too.
    EXPECT_TRUE(form->Script->Modified());
    EXPECT_EQ(Title(), "*Untitled - Sqlbench");
    EXPECT_EQ(Status(), "The unsaved text of the last session is back");
    struct stat file {}, folderInfo {};
    ASSERT_EQ(::stat(form->Unsaved->FileName().toLocal8Bit().constData(), &file), 0);
    ASSERT_EQ(::stat(UnsavedFolder().c_str(), &folderInfo), 0);
    // The mask 0777 drops the file type bits from st_mode. 0600 lets only the owner read and write
    // the file, and 0700 lets only the owner enter the folder.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folderInfo.st_mode & 0777, 0700u);
}

TEST_F(SqlbenchEditor, SigtermClosesWithoutAskingAndTheTextComesBack)
{
    writeFile(folder.file("aliases.ini"), "[Databases]\r\n");
    TypeInAProcessAndEndIt(folder.file("aliases.ini"), "select 'ended by a signal' from rdb$database", SIGTERM);
    Start("");
    EXPECT_NE(Text().find("select 'ended by a signal' from rdb$database"), std::string::npos) << Text();
    EXPECT_TRUE(form->Script->Modified());
}

TEST_F(SqlbenchEditor, TwoWindowsKeepTheirOwnTextsAndAStartRestoresTheMostRecent)
{
    Start("");
    TChild_DataModule otherSession(TSessionProgram::Sqlbench);
    auto other = std::make_unique<TForm1>(otherSession);
    // Both windows share one configuration folder, so separate file names are what keeps one from
    // overwriting the other's text.
    ASSERT_NE(other->Unsaved->FileName(), form->Unsaved->FileName());
    other->Input_Query_UIMemo->setPlainText("select 'other' from rdb$database");
    editor()->setPlainText("select 'first' from rdb$database");
    other->Unsaved->Keep();
    form->Unsaved->Keep();
    EXPECT_NE(readFile(other->Unsaved->FileName().toStdString()).find("'other'"), std::string::npos);
    EXPECT_NE(readFile(form->Unsaved->FileName().toStdString()).find("'first'"), std::string::npos);
    other.reset();
    // The pause puts a clear gap between the ends of the two windows, so that "first" is plainly
    // the more recent one.
    QTest::qWait(20);
    form.reset();
    Start("");
    EXPECT_EQ(Text(), "select 'first' from rdb$database");
}

TEST_F(SqlbenchEditor, AChangedFileComesBackWithItsNameAndAnUnchangedOneIsReadAgain)
{
    const std::string script = folder.file("kept.sql");
    writeFile(script, "select 1 from rdb$database;\r\n");
    Start("");
    form->Script->OpenFile(QString::fromStdString(script));
    TypeAtEnd("-- changed");
    // The form goes away without a save: script still holds the old line, and the change can come
    // back only from the kept text.
    form.reset();
    Start("");
    EXPECT_EQ(Text(), "select 1 from rdb$database;\n-- changed");
    EXPECT_EQ(Title(), "*kept.sql - Sqlbench");
    Key(Qt::Key_S);
    EXPECT_EQ(readFile(script), "select 1 from rdb$database;\r\n-- changed");

    form.reset();
    // After the save there is no unsaved change to restore, so the next start must show what is on
    // disk now, not the text it last had.
    writeFile(script, "select 3 from rdb$database;\r\n"); // changed by someone else meanwhile
    Start("");
    EXPECT_EQ(Text(), "select 3 from rdb$database;\n");
    EXPECT_EQ(Title(), "kept.sql - Sqlbench");
}

TEST_F(SqlbenchEditor, AHistoryChoiceIsOneStepThatCtrlZTakesBack)
{
    std::filesystem::create_directories(ktSuite::ConfigFolder());
    writeFile(configHome.file("sqlbench_history.json"), "[\"select 2 from rdb$database\", \"select 3 from rdb$database\"]");
    Start("");
    // Typing over the selection makes "my own text" the state that the undo steps below must
    // return to.
    editor()->selectAll();
    QTest::keyClicks(editor(), "my own text");
    // Qt sends activated only for a choice made by the user, so setting the index from code would
    // not stand in for it.
    emit form->History_ComboBox->activated(0);
    EXPECT_EQ(Text(), "select 2 from rdb$database");
    // The choice must replace the text as an edit: setPlainText would clear the undo history and
    // leave Ctrl+Z nothing to take back.
    Key(Qt::Key_Z);
    EXPECT_EQ(Text(), "my own text");
    // Undo brought the text back but not the place in the history, so Ctrl+Up moves on from entry
    // 0 to entry 1.
    Key(Qt::Key_Up); // Ctrl+Up: the next older text, the same kind of step
    EXPECT_EQ(Text(), "select 3 from rdb$database");
    Key(Qt::Key_Z);
    EXPECT_EQ(Text(), "my own text");
}

TEST_F(SqlbenchEditor, AQStringSplitsHighlightsAndLetsTheNextStatementsTableComplete)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // A scanner that did not know q'{...}' would end the string at the quote in "it's". The
    // closing quote would then open a new string running over the semicolon into the next line.
    const QString first = QStringLiteral("update PARTS set NOTE = q'{it's}' where ID = 1;\n");
    QCoreApplication::processEvents(); // the highlighter's first pass, as the window's loop runs it
    editor()->setPlainText(first);
    editor()->moveCursor(QTextCursor::End);
    editor()->setFocus();
    QTest::keyClicks(editor(), "select NAME from pa");

    const std::vector<TScriptStatement> statements = SplitScript(editor()->toPlainText());
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[1].Text.toStdString(), "select NAME from pa");

    // The second line is no string: its keywords are bold, nothing is coloured as a string.
    const QTextBlock second = editor()->document()->findBlockByNumber(1);
    bool selectBold = false;
    for (const QTextLayout::FormatRange& range : second.layout()->formats()) {
        EXPECT_NE(range.format.foreground().color(), QColor(0x0a, 0x7a, 0x2a)) << range.start;
        // A range starting at 0 with length 6 is exactly the word "select" on the second line.
        selectBold = selectBold || (range.start == 0 && range.length == 6 && range.format.fontWeight() == QFont::Bold);
    }
    EXPECT_TRUE(selectBold);

    // No key is pressed after this wait, so names that arrive late have to reach the open list by
    // themselves.
    for (int waited = 0; form->Completion->Names().Reading() && waited < 60000; waited += 5)
        QTest::qWait(5);
    ASSERT_FALSE(form->Completion->Offered().isEmpty());
    EXPECT_EQ(form->Completion->Offered().front().toStdString(), "PARTS");
}

TEST_F(SqlbenchEditor, CtrlFFindsAndCtrlHReplacesAllAsOneUndoableStep)
{
    Start("");
    editor()->setPlainText("select NAME from PARTS;\nselect name from parts;");
    Key(Qt::Key_F);
    gui::TFindReplace& find = *form->FindReplace;
    ASSERT_TRUE(find.isVisible());
    EXPECT_FALSE(find.Replace_Edit->isVisible());
    find.Find_Edit->setText("parts");
    QTest::mouseClick(find.FindNext_Button, Qt::LeftButton);
    // "select NAME from " is 17 characters long. The first line with its line break takes 24, so
    // the second match starts at 24 + 17 = 41.
    EXPECT_EQ(editor()->textCursor().selectionStart(), 17);
    Key(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(editor()->textCursor().selectionStart(), 41);
    Key(Qt::Key_F3, Qt::NoModifier); // round the end
    EXPECT_EQ(editor()->textCursor().selectionStart(), 17);

    Key(Qt::Key_H);
    EXPECT_TRUE(find.Replace_Edit->isVisible());
    find.Find_Edit->setText("parts");
    find.Replace_Edit->setText("STOCK");
    find.MatchCase_CheckBox->setChecked(true);
    QTest::mouseClick(find.ReplaceAll_Button, Qt::LeftButton);
    // With case matched, only the lower-case "parts" in the second line fits, hence one
    // replacement.
    EXPECT_EQ(Text(), "select NAME from PARTS;\nselect name from STOCK;");
    EXPECT_EQ(find.Result_Label->text().toStdString(), "1 replaced");
    find.MatchCase_CheckBox->setChecked(false);
    QTest::mouseClick(find.ReplaceAll_Button, Qt::LeftButton);
    EXPECT_EQ(Text(), "select NAME from STOCK;\nselect name from STOCK;");
    // One undo takes back only the latest Replace All; STOCK in the second line, from the one
    // before, stays.
    Key(Qt::Key_Z);
    EXPECT_EQ(Text(), "select NAME from PARTS;\nselect name from STOCK;");
    find.Find_Edit->setText("nowhere");
    QTest::mouseClick(find.FindNext_Button, Qt::LeftButton);
    EXPECT_EQ(find.Result_Label->text().toStdString(), "Not found");
}

} // namespace
