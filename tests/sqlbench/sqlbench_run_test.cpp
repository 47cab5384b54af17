// Sqlbench's runs on the worker thread, the selection, scripts, error
// positions and the history, on fresh embedded databases.
#include "sqlbench_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <filesystem>
#include <set>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// Statements that run until they are stopped: one read as rows, one executed.
const char* const EndlessSelect =
    "execute block returns (N bigint) as begin N = 0; while (N < 900000000000) do N = N + 1; suspend; end";
// Both endless texts must go on beginning with a lower-case "execute block": RunningEndless finds
// them by that prefix, and STARTING WITH heeds case. That query begins with "select" and so never
// counts itself.
const char* const EndlessStatement =
    "execute block as declare N bigint = 0; begin while (N < 900000000000) do N = N + 1; end";

// The endless statements still running on the server.
const char* const RunningEndless =
    "select count(*) from MON$STATEMENTS where MON$STATE = 1 and MON$SQL_TEXT starting with 'execute block'";

// Adds what the run tests share: starting a run without waiting for its end, and making the window
// active so that its shortcuts can be pressed.
class SqlbenchRun : public SqlbenchWindow {
protected:
    QString Status() const { return form->statusBar()->currentMessage(); }
    // Starts a run and waits until the window says it is running.
    void StartEndless(const std::string& sql)
    {
        Type("Stock", sql);
        // Clicked directly and not through Click, which would wait for a run that does not end by
        // itself.
        QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
        ASSERT_TRUE(form->Running());
        QTest::qWait(300); // the statement is under way on the server
        // Asked again after the pause, so that a statement that failed at once is not taken for a
        // running one.
        ASSERT_TRUE(form->Running());
    }
    QModelIndex GridIndex(int row, int column) const { return form->DBGrid1->model()->index(row, column); }
    // Key presses reach the window's shortcuts only when it is active.
    void Activate()
    {
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Input_Query_UIMemo->setFocus();
    }
};

TEST_F(SqlbenchRun, ALongStatementIsCancelledByTheButtonOrEscapeAndTheConnectionGoesOn)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // Both ways to stop, each on a statement read as rows and on one that is executed, as the two
    // are run differently.
    const struct {
        const char* sql;
        bool escape;
    } cases[] = {{EndlessSelect, false}, {EndlessSelect, true}, {EndlessStatement, false}, {EndlessStatement, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + (c.escape ? " / Escape" : " / button"));
        StartEndless(c.sql);
        EXPECT_TRUE(Status().startsWith(QStringLiteral("Running… "))) << Status().toStdString();
        // During a run the window must not start another or change its database; Cancel is the
        // button that stays open.
        EXPECT_FALSE(form->Run_Query_UIButton->isEnabled());
        EXPECT_FALSE(form->Run_Script_UIButton->isEnabled());
        EXPECT_FALSE(form->Database_ComboBox->isEnabled());
        EXPECT_TRUE(form->Cancel_UIButton->isEnabled());
        EXPECT_EQ(form->DBGrid1->cursor().shape(), Qt::BusyCursor);
        if (c.escape)
            QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_Escape);
        else
            QTest::mouseClick(form->Cancel_UIButton, Qt::LeftButton);
        WaitUntilIdle();
        // A cancel is not an error: it is told in the status line, and the list of errors stays
        // empty.
        EXPECT_EQ(Status(), QStringLiteral("Cancelled; nothing was committed"));
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(form->Run_Query_UIButton->isEnabled());
        EXPECT_FALSE(form->Cancel_UIButton->isEnabled());
        EXPECT_NE(form->DBGrid1->cursor().shape(), Qt::BusyCursor);

        // Runs in the same window, so it shows two things: the connection still works after the
        // cancel, and the server has really stopped the statement.
        Run("Stock", RunningEndless);
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_EQ(GridRows(), 1);
        EXPECT_EQ(Cell(0, 0), "0");
        // Starts the next case with no errors, so that a failure here is not reported again there.
        errors.clear();
    }
}

TEST_F(SqlbenchRun, ClosingTheWindowDuringARunCancelsIt)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    StartEndless(EndlessStatement);
    EXPECT_TRUE(form->close());
    // Asked without waiting: by the time close() returns, the run must already have ended. The
    // server is then asked through another connection.
    EXPECT_FALSE(form->Running());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(ReadFromSecondConnection(db.location(), RunningEndless), "0");
}

TEST_F(SqlbenchRun, WithTextSelectedCtrlReturnRunsOnlyTheSelection)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Type("Stock", "delete from PARTS;\nselect NAME from PARTS\n  where ID = 2;");
    QTextCursor cursor = form->Input_Query_UIMemo->textCursor();
    // The first line with its line break has 19 characters, so the selection starts at 19. It ends
    // at 56, just before the last semicolon. Moving with KeepAnchor is what turns the two
    // positions into a selection.
    cursor.setPosition(static_cast<int>(std::string("delete from PARTS;\n").size()));
    cursor.setPosition(static_cast<int>(std::string("delete from PARTS;\nselect NAME from PARTS\n  where ID = 2").size()),
                       QTextCursor::KeepAnchor);
    form->Input_Query_UIMemo->setTextCursor(cursor);
    Activate();
    QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_Return, Qt::ControlModifier);
    WaitUntilIdle();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "nut");
    // All three rows are still there, so the delete above the selection did not run.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS"), "3");
}

// Tests the splitter alone, without window or database. A statement's text comes without its
// terminator, surrounding blanks and comments before it; empty statements are dropped, so ";;  ;"
// gives none.
TEST(SqlScript, SplitsAtTerminatorsOutsideQuotesNamesAndComments)
{
    using TKind = TScriptStatement::TKind;
    // A SET TERM is a statement of its own, ended by the terminator valid until then: "set term ^
    // ;" ends at the semicolon, and from there on ^ counts, so "b; c^" stays one statement. A
    // terminator may have several characters, as "!!" shows.
    const struct {
        const char* script;
        std::vector<const char*> texts;
    } cases[] = {
        {"a;b;", {"a", "b"}},
        {"  a  ;\n\n b", {"a", "b"}},
        {"x 'it''s; here'; y", {"x 'it''s; here'", "y"}},
        {"x \"odd;name\"; y", {"x \"odd;name\"", "y"}},
        {"-- one; two\nx; /* three; */ y;", {"x", "y"}},
        {"x '-- not a comment'; y", {"x '-- not a comment'", "y"}},
        {"set term ^ ;\nb; c^\nSET TERM ;^\nd;", {"set term ^", "b; c", "SET TERM ;", "d"}},
        {"set term !! ;\nb !!\nset term ; !!\nc;", {"set term !!", "b", "set term ;", "c"}},
        {";;  ;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::vector<TScriptStatement> statements = SplitScript(QString::fromUtf8(c.script));
        std::vector<std::string> texts;
        for (const TScriptStatement& statement : statements)
            texts.push_back(statement.Text.toStdString());
        EXPECT_EQ(texts, std::vector<std::string>(c.texts.begin(), c.texts.end()));
    }
    const std::vector<TScriptStatement> kinds =
        SplitScript("set term ^;\nshow tables^\nset generator G to 1^ SET LIST ON^ select 1 from T^");
    ASSERT_EQ(kinds.size(), 5u);
    // The kind tells a script's own SET TERM and the commands of isql from what goes to the
    // server. SET alone does not decide it: SET GENERATOR is SQL, SET LIST is not.
    EXPECT_EQ(kinds[0].Kind, TKind::SetTerm);
    EXPECT_EQ(kinds[1].Kind, TKind::IsqlCommand);
    // The command is kept in capitals whatever the script wrote, and without its arguments: "SET
    // LIST ON" gives "SET LIST".
    EXPECT_EQ(kinds[1].Command, "SHOW TABLES");
    EXPECT_EQ(kinds[1].Line, 2);
    EXPECT_EQ(kinds[2].Kind, TKind::Sql);
    EXPECT_EQ(kinds[3].Command, "SET LIST");
    EXPECT_EQ(kinds[4].Kind, TKind::Sql);
}

// In q'{...}' the character after the first quote decides the end: an opening bracket is closed by
// its partner, another character by itself, and only when a quote follows. Semicolons and single
// quotes before that are plain text, as in q'{it's; fine}'.
TEST(SqlScript, AlternativeQuotesHoldTerminatorsAndQuotes)
{
    const struct {
        const char* script;
        std::vector<const char*> texts;
    } cases[] = {
        {"update PARTS set NOTE = q'{it's; fine}' where ID = 1; x", {"update PARTS set NOTE = q'{it's; fine}' where ID = 1", "x"}},
        {"a Q'(;)'; b q'[;]'; c q'<;>'", {"a Q'(;)'", "b q'[;]'", "c q'<;>'"}},
        {"a q'!it's; here!'; b", {"a q'!it's; here!'", "b"}},
        {"a q'{ (;) }'; b", {"a q'{ (;) }'", "b"}},
        // Not an alternative quote: a name ending in q, then a plain string.
        {"select seq'a;' from T; b", {"select seq'a;' from T", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> texts;
        for (const TScriptStatement& statement : SplitScript(QString::fromUtf8(c.script)))
            texts.push_back(statement.Text.toStdString());
        EXPECT_EQ(texts, std::vector<std::string>(c.texts.begin(), c.texts.end()));
    }
}

// The server takes part here: the value read back shows that the statement reached it unsplit and
// that it reads the quote in the same way.
TEST_F(SqlbenchRun, AScriptRunsAStatementWithAnAlternativeQuoteWhole)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Type("Stock", "update PARTS set NOTE = q'{it's; fine}' where ID = 1;\nselect NOTE from PARTS where ID = 1;");
    Click(form->Run_Script_UIButton);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "it's; fine");
}

const char* const FiveStatements = "insert into PARTS values (4, 'pin', NULL);\n"
                                   "SET TERM ^ ;\n"
                                   "execute block as begin\n"
                                   "  insert into PARTS values (5, 'clip; spring', '^');\n"
                                   "end^\n"
                                   "SET TERM ; ^\n"
                                   "/* a duplicate key; */ insert into PARTS values (1, 'again', NULL);\n"
                                   "update PARTS set NOTE = 'late';\n"
                                   "select * from PARTS;\n";

TEST_F(SqlbenchRun, AScriptStopsAtItsFirstErrorWithTheCursorOnTheFailedStatement)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Type("Stock", FiveStatements);
    Activate();
    QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_F9);
    WaitUntilIdle();
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 finds the text only at the very beginning, so this tests how the
    // message starts.
    EXPECT_EQ(errors[0].rfind("Statement 3 (line 7):", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("PRIMARY"), std::string::npos) << errors[0];
    // As isql -b: what ran since the last commit is rolled back.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS where ID in (4, 5)"), "0");
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS where NOTE = 'late'"), "0");
    const QString text = form->Input_Query_UIMemo->toPlainText();
    // The cursor goes to the statement itself, past the comment in front of it on the same line.
    EXPECT_EQ(form->Input_Query_UIMemo->textCursor().selectionStart(), text.indexOf("insert into PARTS values (1"));
    // Both statements before the failure changed one row; the row inserted inside the block is
    // counted too.
    EXPECT_EQ(Status(), "Stopped at statement 3 of 5; rolled back what ran since the last commit: "
                        "2 statements, 2 rows changed");
}

// The rows changed add up over the script: 3 by the update, 1 by the delete and 1 by the insert
// make 5. The last statement has no terminator and still runs.
TEST_F(SqlbenchRun, AScriptThatRunsThroughShowsItsLastRowsAndTheRowsChanged)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Type("Stock", "select * from PARTS; update PARTS set NOTE = 'x'; delete from PARTS where ID = 3;\n"
                  "select NAME, NOTE from PARTS order by ID; insert into PARTS values (7, 'cog', NULL)");
    Click(form->Run_Script_UIButton);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Status().startsWith("5 statements ran, 5 rows changed")) << Status().toStdString();
    // The rows are those of the last select, as it was when it ran: two are left after the delete,
    // and the insert behind it neither adds to the grid nor clears it.
    ASSERT_EQ(GridRows(), 2);
    EXPECT_EQ(form->DBGrid1->ColumnCount(), 2);
    EXPECT_EQ(Cell(1, 1), "x");
}

TEST_F(SqlbenchRun, AnIsqlCommandStopsTheScriptNamingIt)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    for (const char* command : {"SHOW TABLES", "set list on", "INPUT other.sql"}) {
        SCOPED_TRACE(command);
        errors.clear();
        Type("Stock", std::string("delete from PARTS where ID = 3;\n") + command + ";\ndelete from PARTS;");
        Click(form->Run_Script_UIButton);
        ASSERT_EQ(errors.size(), 1u);
        // The message names the first two words in capitals: "set list on" gives "SET LIST", and
        // "INPUT other.sql" gives "INPUT OTHER.SQL".
        const std::string named = QString(command).toUpper().section(' ', 0, 1).toStdString();
        EXPECT_NE(errors[0].find(named + " is a command of isql"), std::string::npos) << errors[0];
        // The delete before the command was rolled back and the one after it never ran. So all
        // three rows are there again for the next command of the loop too.
        EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS"), "3");
        EXPECT_TRUE(Status().startsWith("Stopped at statement 2 of 3; rolled back")) << Status().toStdString();
    }
}

TEST_F(SqlbenchRun, AnErrorsLineAndColumnSelectTheWordInTheEditor)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    const struct {
        const char* text;
        const char* selected;  // the text selected before the run, none when empty
        const char* marked;    // the word marked after it; empty: nothing marked
        int cursor;            // where the cursor stands when nothing is marked
    } cases[] = {
        {"select ID,\n  NAMEX from PARTS", "", "NAMEX", 0},
        {"select 1 from rdb$database;\nselect ID,\n  NAMEY from PARTS", "select ID,\n  NAMEY from PARTS", "NAMEY", 0},
        {"insert into PARTS values (9, 'abc, NULL)", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        errors.clear();
        Type("Stock", c.text);
        const QString text = QString::fromUtf8(c.text);
        if (*c.selected) {
            QTextCursor cursor = form->Input_Query_UIMemo->textCursor();
            cursor.setPosition(text.indexOf(c.selected));
            // The selection is made after Type, because setting the text anew drops any selection.
            cursor.setPosition(text.indexOf(c.selected) + QString(c.selected).size(), QTextCursor::KeepAnchor);
            form->Input_Query_UIMemo->setTextCursor(cursor);
        }
        Click(form->Run_Query_UIButton);
        ASSERT_EQ(errors.size(), 1u);
        const QTextCursor after = form->Input_Query_UIMemo->textCursor();
        // With nothing to mark, the selection must be empty as well; the cursor then stays where
        // it stood before the run.
        EXPECT_EQ(after.selectedText().toStdString(), c.marked);
        if (!*c.marked) {
            EXPECT_EQ(after.position(), c.cursor);
        }
    }
}

// Five texts are run but three entries remain: the same query run twice in a row is kept once, and
// a script is kept as one entry, newest first.
TEST_F(SqlbenchRun, TheHistoryIsKeptAcrossStartsAndSteppedWithCtrlUpAndDown)
{
    TestDatabase db(PartsSchema);
    const std::string aliases = "[Databases]\r\nStock = " + db.location() + "\r\n";
    Start(aliases);
    Run("Stock", "select ID from PARTS");
    Run("Stock", "select NAME from PARTS");
    Run("Stock", "select NAME from PARTS");
    Type("Stock", "select NOTE from PARTS; select 1 from rdb$database");
    Click(form->Run_Script_UIButton);
    // Closing the window ends the first session. It must be gone before Start replaces the session
    // it refers to.
    form.reset();

    Start(aliases);
    ASSERT_EQ(form->History_ComboBox->count(), 3);
    EXPECT_EQ(form->History_ComboBox->itemText(0), "select NOTE from PARTS; select 1 from rdb$database");
    EXPECT_EQ(form->History_ComboBox->itemText(2), "select ID from PARTS");
    // The editor shows the last session's text again; the steps start from an empty editor.
    EXPECT_EQ(form->Input_Query_UIMemo->toPlainText(), "select NOTE from PARTS; select 1 from rdb$database");
    form->Input_Query_UIMemo->clear();
    form->Input_Query_UIMemo->setFocus();
    // Presses Ctrl with the given key in the editor and returns the text shown afterwards.
    const auto step = [&](Qt::Key key) {
        QTest::keyClick(form->Input_Query_UIMemo, key, Qt::ControlModifier);
        return form->Input_Query_UIMemo->toPlainText().toStdString();
    };
    EXPECT_EQ(step(Qt::Key_Up), "select NOTE from PARTS; select 1 from rdb$database");
    EXPECT_EQ(step(Qt::Key_Up), "select NAME from PARTS");
    EXPECT_EQ(step(Qt::Key_Up), "select ID from PARTS");
    // Already at the oldest entry: one more step up changes nothing, and the next step down still
    // goes to the entry after it.
    EXPECT_EQ(step(Qt::Key_Up), "select ID from PARTS");
    EXPECT_EQ(step(Qt::Key_Down), "select NAME from PARTS");
    // The text in the editor is passed over: Ctrl+Up right after a run shows the one before.
    Run("Stock", "select ID from PARTS");
    EXPECT_EQ(step(Qt::Key_Up), "select NOTE from PARTS; select 1 from rdb$database");
    // The drop-down, by keyboard: each entry chosen comes into the editor.
    form->Input_Query_UIMemo->clear();
    // The first Down picks the newest entry, the one just run, and the second Down the one before
    // it. The focus is set before each key, so the key reaches the list wherever the last choice
    // left the focus.
    form->History_ComboBox->setFocus();
    QTest::keyClick(form->History_ComboBox, Qt::Key_Down);
    EXPECT_EQ(form->Input_Query_UIMemo->toPlainText(), "select ID from PARTS");
    form->History_ComboBox->setFocus();
    QTest::keyClick(form->History_ComboBox, Qt::Key_Down);
    EXPECT_EQ(form->Input_Query_UIMemo->toPlainText(), "select NOTE from PARTS; select 1 from rdb$database");
}

TEST_F(SqlbenchRun, AHistoryFileThatCannotBeReadOrWrittenCostsALineInTheStatusLine)
{
    TestDatabase db(PartsSchema);
    // The folder has to exist before the file can be put there, and both come before Start, since
    // the window reads the history as it is created.
    std::filesystem::create_directories(ktSuite::ConfigFolder());
    testsupport::writeFile(configHome.file("sqlbench_history.json"), "not a history");
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    EXPECT_TRUE(form->History_Problem_UILabel->text().startsWith("History not read"))
        << form->History_Problem_UILabel->text().toStdString();
    EXPECT_EQ(form->History_ComboBox->count(), 0);

    // The folder replaced by a file: the history cannot be saved, the run goes on.
    std::filesystem::remove_all(ktSuite::ConfigFolder());
    // With a plain file in the folder's place a write fails even for a user whom permissions would
    // not stop.
    testsupport::writeFile(ktSuite::ConfigFolder(), "");
    Run("Stock", "select * from PARTS");
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The failed save is told beside the result and not as an error: the rows are there and the
    // status line still counts them.
    EXPECT_EQ(GridRows(), 3);
    EXPECT_TRUE(Status().startsWith("3 rows")) << Status().toStdString();
    EXPECT_TRUE(form->History_Problem_UILabel->isVisible());
    EXPECT_TRUE(form->History_Problem_UILabel->text().startsWith("History not saved"))
        << form->History_Problem_UILabel->text().toStdString();
}

TEST_F(SqlbenchRun, TheStatusLineCountsRowsReadAndAllRowsOnceRead)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // 1,500 rows are more than the 1,000 read at first. The cross join makes sure that the system
    // table yields that many.
    Run("Stock", "select first 1500 a.RDB$TYPE from RDB$TYPES a cross join RDB$TYPES b");
    EXPECT_TRUE(Status().startsWith("1,000 rows read, more to come")) << Status().toStdString();
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    WaitUntilIdle();
    // Once all rows are read the count stands alone, without "read, more to come".
    EXPECT_TRUE(Status().startsWith("1,500 rows  ")) << Status().toStdString();
    EXPECT_EQ(GridRows(), 1500);
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 1499);
}

TEST_F(SqlbenchRun, CtrlEndOnAnEndlessResultReadsUntilEscapeAndKeepsTheRowsRead)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // The inner loop slows each row down, so that reading is still going on when the test looks at
    // it and cancels.
    Run("Stock", "execute block returns (N integer) as declare I integer; begin N = 0; "
                 "while (N >= 0) do begin I = 0; while (I < 200) do I = I + 1; N = N + 1; suspend; end end");
    EXPECT_TRUE(Status().startsWith("1,000 rows read, more to come")) << Status().toStdString();
    form->DBGrid1->setFocus();
    QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    // Holds right after the key press: the rows are read in the background and the window stays
    // usable.
    ASSERT_TRUE(form->Running());
    QTest::qWait(300);
    EXPECT_TRUE(Status().contains("rows read, reading… ")) << Status().toStdString();
    QTest::mouseClick(form->Cancel_UIButton, Qt::LeftButton);
    WaitUntilIdle();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Status().startsWith("Cancelled, ")) << Status().toStdString();
    // Cancelling stops only this reading. The rows already read stay, and the result still counts
    // as unfinished.
    EXPECT_TRUE(Status().contains("rows read, more to come")) << Status().toStdString();
    // On the last row read; the grid may read a chunk more as it scrolls there.
    EXPECT_GT(form->DBGrid1->currentIndex().row(), 999);
    // A new run must work after the cancel, with the old result still open until then.
    Run("Stock", "select count(*) from PARTS");
    EXPECT_EQ(Cell(0, 0), "3");
}

// One row for each thing a text format can get wrong: the separator, quotes, a line break, NULL
// and the empty text.
const char* const Awkward = "CREATE TABLE AWKWARD (ID INTEGER, A VARCHAR(30));"
                           "INSERT INTO AWKWARD VALUES (1, 'plain');"
                           "INSERT INTO AWKWARD VALUES (2, 'with, comma');"
                           "INSERT INTO AWKWARD VALUES (3, 'say \"hi\"');"
                           "INSERT INTO AWKWARD VALUES (4, 'two' || ASCII_CHAR(10) || 'lines');"
                           "INSERT INTO AWKWARD VALUES (5, NULL);"
                           "INSERT INTO AWKWARD VALUES (6, '');"
                           "COMMIT;";

// Opened without text mode, so line ends are compared as they are in the file. A file that cannot
// be opened gives "(missing)", which cannot be mistaken for an empty one.
std::string ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
}

TEST_F(SqlbenchRun, ExportWritesTheWholeResultAsCsvOrTabSeparatedText)
{
    TestDatabase db(Awkward);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Run("Stock", "select ID, A as \"The A\" from AWKWARD order by ID");
    ASSERT_EQ(GridRows(), 6);
    // A value is quoted only where the format needs it: the comma in CSV but not in the
    // tab-separated file. Quotes inside are doubled. NULL is written as nothing and the empty text
    // as "", so the two can be told apart. Rows end in CR LF, while a line break inside a value
    // stays LF.
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"out.csv", "ID,The A\r\n1,plain\r\n2,\"with, comma\"\r\n3,\"say \"\"hi\"\"\"\r\n4,\"two\nlines\"\r\n5,\r\n6,\"\"\r\n"},
        {"out.tsv", "ID\tThe A\r\n1\tplain\r\n2\twith, comma\r\n3\t\"say \"\"hi\"\"\"\r\n4\t\"two\nlines\"\r\n5\t\r\n6\t\"\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.file(c.file);
        // Stands in for the file dialog. The two cases differ only in the ending of the file name,
        // and that decides the format.
        form->ChooseExportFile = [&] { return QString::fromStdString(path); };
        Click(form->Export_UIButton);
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(ReadAll(path), c.expected);
        EXPECT_TRUE(Status().startsWith("6 rows exported to ")) << Status().toStdString();
        EXPECT_EQ(GridRows(), 6);
    }
}

TEST_F(SqlbenchRun, CtrlCInTheGridCopiesTheSelectedCellsWithTitlesForWholeColumnsAndOneCellAlone)
{
    TestDatabase db(Awkward);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // Leaves four rows: 0 has the comma, 1 the quotes, 2 the NULL and 3 the empty text.
    Run("Stock", "select ID, A from AWKWARD where ID in (2, 3, 5, 6) order by ID");
    ASSERT_EQ(GridRows(), 4);
    const auto copy = [&] {
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text().toStdString();
    };
    QWidget* cells = form->DBGrid1->viewport();
    // For one cell the value is copied as it is, without quoting or a line end.
    QTest::mouseClick(cells, Qt::LeftButton, {}, form->DBGrid1->visualRect(GridIndex(1, 1)).center());
    EXPECT_EQ(copy(), "say \"hi\"") << "a single cell: its value alone";
    QTest::mouseClick(cells, Qt::LeftButton, {}, form->DBGrid1->visualRect(GridIndex(0, 0)).center());
    // The click with Shift extends the selection to a block of two rows and two columns. It is
    // copied as tab-separated text without titles, so only the value with quotes in it is quoted.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, form->DBGrid1->visualRect(GridIndex(1, 1)).center());
    EXPECT_EQ(copy(), "2\twith, comma\r\n3\t\"say \"\"hi\"\"\"\r\n");
    QHeaderView* titles = form->DBGrid1->horizontalHeader();
    // A click inside the second title, 5 pixels from its left edge, selects the whole column, and
    // then the title comes first. The NULL gives an empty line, the empty text gives "".
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    EXPECT_EQ(copy(), "A\r\nwith, comma\r\n\"say \"\"hi\"\"\"\r\n\r\n\"\"\r\n");
}

TEST_F(SqlbenchRun, TheEditorColoursKeywordsStringsNamesNumbersAndComments)
{
    Start("");
    // The comment runs over a line break, so the second line is coloured rightly only if the
    // highlighter carries its state from one line to the next.
    form->Input_Query_UIMemo->setPlainText("select 'a -- b', \"Select\", 12.5 /* one\ntwo */ from T -- end");
    QTextDocument* document = form->Input_Query_UIMemo->document();
    // The highlighter colours after the change, from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !document->lastBlock().layout()->formats().isEmpty(); }));
    // The colour of the first character of `piece` (its n-th occurrence's block).
    const auto colour = [&](const QString& piece) {
        const QString text = document->toPlainText();
        const int at = static_cast<int>(text.indexOf(piece));
        const QTextBlock block = document->findBlock(at);
        // The ranges count from the start of their line, so the position in the document is
        // reduced by that of the line. Where no range covers the character, an invalid colour is
        // returned, which stands for uncoloured text.
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (at - block.position() >= range.start && at - block.position() < range.start + range.length)
                return range.format.foreground().color();
        return QColor();
    };
    const QColor keyword = colour("select"), string = colour("'a"), name = colour("\"Select\""),
                 number = colour("12.5"), comment = colour("/* one"), plain = colour(" T ");
    EXPECT_TRUE(keyword.isValid());
    EXPECT_FALSE(plain.isValid());
    EXPECT_EQ(colour("from"), keyword);
    // This part of the string follows "--", so it shows that dashes inside quotes do not start a
    // comment.
    EXPECT_EQ(colour("b',"), string);
    EXPECT_EQ(colour("two */"), comment);
    EXPECT_EQ(colour("-- end"), comment);
    // A set keeps equal colours once, so five entries mean that the five kinds all differ.
    const std::set<QRgb> distinct{keyword.rgb(), string.rgb(), name.rgb(), number.rgb(), comment.rgb()};
    EXPECT_EQ(distinct.size(), 5u);
    // The font found may not be fixed in width on a machine that has no such font; asking for a
    // typewriter style is then enough.
    EXPECT_TRUE(QFontInfo(form->Input_Query_UIMemo->font()).fixedPitch() ||
                form->Input_Query_UIMemo->font().styleHint() == QFont::TypeWriter);
}

} // namespace
