// Sqlbench's window on the offscreen platform, against fresh embedded databases.
#include "sqlbench_fixture.h"
#include "charset_schema.h"

#include "process.h"
#include "silent_server.h"

#include <QProcess>
#include <QStatusBar>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// Zeta, alpha, Mid is the order of the file and of no sorting: by character code it would be Mid,
// Zeta, alpha, without regard to case alpha, Mid, Zeta. The locations do not exist, so the window
// has to come up without opening the first alias.
TEST_F(SqlbenchWindow, LayoutAndAliasesInFileOrderWithTheFirstSelected)
{
    Start("[Databases]\r\nZeta = /nowhere/z.fdb\r\nalpha = /nowhere/a.fdb\r\nMid = /nowhere/m.fdb\r\n");
    EXPECT_EQ(form->windowTitle(), "Sqlbench");
    EXPECT_EQ(form->Run_Query_UIButton->text(), "Run Query");
    EXPECT_EQ(form->Input_Query_UIMemo->font().family(), "Courier New");
    EXPECT_EQ(form->Input_Query_UIMemo->font().pointSize(), 9);
    EXPECT_TRUE(form->Database_ComboBox->isEditable());
    const QString sample = form->Input_Query_UIMemo->toPlainText();
    // The sample query's wording is left free; it has to begin with a lower-case select and stay
    // on one line.
    EXPECT_TRUE(sample.startsWith("select ")) << sample.toStdString();
    EXPECT_FALSE(sample.contains('\n'));

    ASSERT_EQ(form->Database_ComboBox->count(), 3);
    EXPECT_EQ(form->Database_ComboBox->itemText(0), "Zeta");
    EXPECT_EQ(form->Database_ComboBox->itemText(1), "alpha");
    EXPECT_EQ(form->Database_ComboBox->itemText(2), "Mid");
    EXPECT_EQ(form->Database_ComboBox->currentIndex(), 0);
    EXPECT_EQ(form->Database_ComboBox->currentText(), "Zeta");
    // The pointers are compared: the grid has to hang on the session's own data source, or a query
    // opened in the session would not show in it.
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Query_DataSource.get());
}

// Keyword case and leading blanks must not change how a text is run, so the three spellings are
// held to the same cells. Each has an order by, because the cells are checked by row position.
TEST_F(SqlbenchWindow, SelectInAnyCaseAfterLeadingBlanksFillsTheGrid)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    for (const char* sql : {"select * from PARTS order by ID", "   SeLeCt * from PARTS order by ID",
                            "\r\n\t SELECT * from PARTS\r\norder by ID"}) {
        SCOPED_TRACE(sql);
        Run("Stock", sql);
        // The streamed errors.front() is evaluated only when the expectation fails, that is when
        // the list holds something; with an empty list it would be undefined behaviour.
        EXPECT_TRUE(errors.empty()) << errors.front();
        // An ASSERT leaves the whole test, not just this pass, so the cells below are read only
        // from a grid of the expected shape.
        ASSERT_EQ(GridRows(), 3);
        ASSERT_EQ(form->DBGrid1->ColumnCount(), 3);
        EXPECT_EQ(form->DBGrid1->ColumnFieldName(1), "NAME");
        EXPECT_EQ(Cell(0, 1), "bolt");
        // The rows tell NULL from empty text: bolt's NOTE is NULL and shows the model's marker,
        // nut's is an empty string and shows as nothing.
        EXPECT_EQ(Cell(0, 2), gui::TDBGridModel::NullText().toStdString());
        EXPECT_EQ(Cell(1, 2), "");
        EXPECT_EQ(Cell(2, 2), "zinc");
        EXPECT_TRUE(form->statusBar()->currentMessage().startsWith("3 rows"))
            << form->statusBar()->currentMessage().toStdString();
    }
}

// The select first fills the grid, so that the zero rows and zero columns after the update show a
// grid that was emptied and not one that never held anything.
TEST_F(SqlbenchWindow, UpdateIsCommittedAtOnceAndLeavesTheGridEmpty)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Run("Stock", "select * from PARTS");
    ASSERT_EQ(GridRows(), 3);
    Run("Stock", "update PARTS set NAME = 'hex bolt' where ID = 1");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(GridRows(), 0);
    EXPECT_EQ(form->DBGrid1->ColumnCount(), 0);
    // Another connection sees committed work only. Reading the name back in the window itself
    // could not tell a commit from a change still pending in its own transaction.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select NAME from PARTS where ID = 1"), "hex bolt");
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith("Statement executed and committed"));
}

// A failing select and a failing delete take the two ways a statement can go, to the grid and to
// execution; each has to add exactly one error. The last select then leaves the count at 2 and
// fills the grid again.
TEST_F(SqlbenchWindow, ServerErrorReachesTheErrorBoxAndTheWindowGoesOn)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Run("Stock", "select * from NOSUCH");
    ASSERT_EQ(errors.size(), 1u);
    // The server's message comes in several lines, which reach the box joined by CR LF.
    EXPECT_NE(errors[0].find("Table unknown\r\nNOSUCH"), std::string::npos) << errors[0];
    Run("Stock", "delete from NOSUCH");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("Table unknown"), std::string::npos) << errors[1];
    Run("Stock", "select * from PARTS");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(GridRows(), 3);
}

// The statement type the database gives the prepared text decides between
// the grid and an execution that is committed.
TEST_F(SqlbenchWindow, TheDatabasesStatementTypeDecidesBetweenGridAndExecution)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // The cases share one database and run in this order. The update marks rows 2 and 3, the
    // insert adds row 4, and the last select finds that row, so moving a case can change the
    // counts of those after it.
    const struct {
        const char* sql;
        int gridRows; // -1: executed
        const char* status;
    } cases[] = {
        {"select\r\n  ID, NAME\r\nfrom PARTS", 3, "3 rows"},
        {"select\t* from PARTS", 3, "3 rows"},
        {"select*from PARTS", 3, "3 rows"},
        {"with BIG as (select * from PARTS where ID > 1)\r\nselect * from BIG", 2, "2 rows"},
        {"-- the parts\r\nselect * from PARTS", 3, "3 rows"},
        {"/* first */ select * from PARTS for update", 3, "3 rows"},
        {"execute block returns (N integer) as begin N = 7; suspend; end", 1, "1 row"},
        {"update PARTS set NOTE = 'x' where ID > 1", -1, "Statement executed and committed, 2 rows changed"},
        {"insert into PARTS values (4, 'pin', NULL) returning ID", 1, // executed, the value returned shown
         "Statement executed and committed, 1 row changed"},
        {"\r\nselect * from PARTS where ID = 4", 1, "1 row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Run("Stock", c.sql);
        EXPECT_TRUE(errors.empty()) << errors.front();
        // Emptied after each case, so that one failing case is not reported again by those that
        // follow.
        errors.clear();
        // For an executed statement max(-1, 0) expects 0 rows. The column count tells it from a
        // select that found nothing, since an open result has columns even without rows.
        EXPECT_EQ(GridRows(), std::max(c.gridRows, 0));
        EXPECT_EQ(form->DBGrid1->ColumnCount() > 0, c.gridRows >= 0);
        EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(c.status))
            << form->statusBar()->currentMessage().toStdString();
    }
    // Rows 2 and 3 carry the 'x'; row 4 came later with a NULL note. The 2 seen from outside
    // confirms that the update was committed.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS where NOTE = 'x'"), "2");
}

// The status line tells of the last run only.
TEST_F(SqlbenchWindow, AFailedRunClearsTheStatusLine)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // One statement that fills the grid and one that is executed, as each writes its own kind of
    // status text.
    for (const char* before : {"select * from PARTS", "update PARTS set NOTE = 'y' where ID = 1"}) {
        SCOPED_TRACE(before);
        Run("Stock", before);
        // Without a text here, the empty line expected after the failing runs would prove nothing.
        ASSERT_FALSE(form->statusBar()->currentMessage().isEmpty());
        for (const char* failing : {"select * from NOSUCH", "delete from NOSUCH", ""}) {
            Run("Stock", failing);
            EXPECT_EQ(form->statusBar()->currentMessage(), "") << failing;
        }
    }
    // Two outer passes with three failing texts each give 2 * 3 = 6 errors; the empty text counts
    // as a failure like the other two.
    EXPECT_EQ(errors.size(), 6u);
}

// Unlike the run without an alias, an empty text on an open connection is an error and is shown
// once. Its wording is left free, and the rows of the select before it must be gone.
TEST_F(SqlbenchWindow, EmptyTextWhileConnectedShowsTheLayersError)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Run("Stock", "select * from PARTS");
    Run("Stock", "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(GridRows(), 0);
}

// A statement runs only on the database the box names: an alias the alias
// file does not know is said so, and neither a run nor a plan reaches the
// database of the run before.
TEST_F(SqlbenchWindow, AnUnknownAliasRunsNothingAndSaysSo)
{
    // The two databases have different tables, so a column named X can come only from the second
    // one.
    TestDatabase first(PartsSchema);
    TestDatabase second("CREATE TABLE OTHER (X INTEGER);");
    Start("[Databases]\r\nFirst = " + first.location() + "\r\nSecond = " + second.location() + "\r\n");
    Run("First", "select * from PARTS");
    ASSERT_EQ(GridRows(), 3);
    // Kept for comparison: a refused Plan must leave the text of the earlier plan as it was, just
    // as a refused run must leave the grid.
    const QString plan = form->PlanView->Plan_UIMemo->toPlainText();
    for (QPushButton* button : {form->Run_Query_UIButton, form->Run_Script_UIButton, form->PlanView->Plan_UIButton}) {
        SCOPED_TRACE(button->text().toStdString());
        // "Frist" is misspelt on purpose. Were the delete sent to First, the database still
        // connected, the count below would fall from 3 to 2.
        Type("Frist", "delete from PARTS where ID = 3");
        Click(button);
        // A wrong alias is told in the status line alone; the error box stays out of it.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(form->statusBar()->currentMessage(), "Alias \"Frist\" could not be opened: it has no database location");
        EXPECT_EQ(ReadFromSecondConnection(first.location(), "select count(*) from PARTS"), "3");
        EXPECT_EQ(GridRows(), 3) << "the result shown stays";
        EXPECT_EQ(form->PlanView->Plan_UIMemo->toPlainText(), plan);
    }

    // The refusals must not block the window: a known alias typed afterwards opens and runs as
    // usual.
    Run("Second", "select * from OTHER");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(form->DBGrid1->ColumnFieldName(0), "X");
}

// A database that cannot be reached is said so, and the grid and the plan
// view keep nothing of the database before.
TEST_F(SqlbenchWindow, AnUnreachableDatabaseIsSaidSoAndEmptiesTheGridAndThePlanView)
{
    // Two ways of being out of reach: a local path where no file was created, and a port on this
    // machine on which no server is expected to listen. Each reason is a piece of the message, as
    // the text around it may vary.
    const struct {
        const char* what;
        std::string location;
        const char* reason; // in the status line
    } cases[] = {
        {"a missing file", folder.file("missing.fdb"), "No such file or directory"},
        {"a server that is down", "localhost/" + std::to_string(testsupport::freeLocalPort()) + ":/nowhere/x.fdb",
         "Unable to complete network request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db(PartsSchema);
        Start("[Databases]\r\nStock = " + db.location() + "\r\nGone = " + c.location + "\r\n");
        for (QPushButton* button : {form->Run_Query_UIButton, form->PlanView->Plan_UIButton}) {
            SCOPED_TRACE(button->text().toStdString());
            // Stock is run before each button is tried, so that there are rows and a plan to lose.
            // In the second pass it also shows that Stock opens again after Gone has failed.
            Run("Stock", "select * from PARTS");
            ASSERT_EQ(GridRows(), 3);
            ASSERT_FALSE(form->PlanView->Plan_UIMemo->toPlainText().isEmpty());
            Type("Gone", "select * from PARTS");
            Click(button);
            EXPECT_TRUE(errors.empty()) << errors.front();
            const QString status = form->statusBar()->currentMessage();
            EXPECT_TRUE(status.startsWith("Alias \"Gone\" could not be opened: ")) << status.toStdString();
            EXPECT_TRUE(status.contains(c.reason)) << status.toStdString();
            EXPECT_EQ(GridRows(), 0);
            EXPECT_EQ(form->PlanView->Plan_UIMemo->toPlainText(), "");
            EXPECT_EQ(form->PlanView->Statistics_UILabel->text(), "");
            // The connection to Stock is given up as well; otherwise the next statement could land
            // in a database that the box no longer names.
            EXPECT_FALSE(session->IBDatabase_Basic->Connected());
        }
        // The form was built on a reference to the session and so goes first. Both go before db
        // leaves its scope at the end of the pass.
        form.reset();
        session.reset();
    }
}

// With no alias named there is nothing to open, so the click ends without an error, a status text
// or a connection.
TEST_F(SqlbenchWindow, EmptyAliasFileStartsEmptyAndRunQueryDoesNothingVisible)
{
    Start("");
    EXPECT_EQ(form->Database_ComboBox->count(), 0);
    EXPECT_EQ(form->Database_ComboBox->currentText(), "");
    QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(GridRows(), 0);
    EXPECT_FALSE(session->IBDatabase_Basic->Connected());
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
}

TEST_F(SqlbenchWindow, CtrlReturnRunsTheQuery)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // No alias is typed: the box starts on the first alias of the file, which is Stock here.
    form->Input_Query_UIMemo->setPlainText("select * from PARTS");
    QApplication::setActiveWindow(form.get());
    // Shortcuts are delivered to an active window, so the key must wait until the activation has
    // arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Input_Query_UIMemo->setFocus();
    QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_Return, Qt::ControlModifier);
    WaitUntilIdle();
    EXPECT_EQ(GridRows(), 3);
    // The editor must not take the Return as well, which would leave a line break in the query.
    EXPECT_EQ(form->Input_Query_UIMemo->toPlainText(), "select * from PARTS");
}

// The session and form are built by hand here because Start takes the alias text, while this file
// has to exist and fail on reading. /proc/self/mem can be opened, but a read at offset 0 meets an
// unmapped address and fails.
TEST_F(SqlbenchWindow, AnAliasFileThatCannotBeReadIsReportedAndTheWindowOpensWithoutAliases)
{
    // A file whose reading fails, even for root.
    std::filesystem::create_symlink("/proc/self/mem", folder.file("Aliases"));
    // Set before the session and the form are made, so that the path is known by the time the
    // aliases are read.
    ktSetCommandLine({"sqlbench", "/ini", folder.file("Aliases")});
    FreeFirebird_Location();
    session = std::make_unique<TChild_DataModule>(TSessionProgram::Sqlbench);
    // The failure has to end up in the error list and not leave the constructor as an exception,
    // which would keep the window from opening.
    ASSERT_NO_THROW(form = std::make_unique<TForm1>(*session));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(form->Database_ComboBox->count(), 0);
}

// This runs the built program in a process of its own, since Qt ends a process that finds no
// display and would take the tests along.
TEST(SqlbenchProgram, WithoutADisplaySaysSoAndEndsWithAFailureStatus)
{
    testsupport::ProcessOptions options;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        options.env[name] = std::nullopt;
    auto result = testsupport::runProcess(SUITE_BIN_DIR "/sqlbench", {}, options);
    EXPECT_NE(result.exitCode, 0);
    // 128 and above stands for death by signal: an abort, signal 6, would give 134. The program
    // has to notice the lack of a display itself and return an ordinary failure status.
    EXPECT_LT(result.exitCode, 128) << "ended by a signal";
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
}

// Closing the window while the name reader's attach stalls on a server that
// never answers: the window does not wait for it, and the process ends at
// once and cleanly, the attach still under way.
TEST(SqlbenchProgram, EndsAtOnceWhileTheNameReaderWaitsForAServerThatNeverAnswers)
{
    // The server takes the connection and then keeps quiet, which leaves the attach waiting for an
    // answer.
    testsupport::TSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    testsupport::TempFolder folder;
    testsupport::writeFile(folder.file("Firebird_Aliases.ini"), "[Databases]\r\nStalled = 127.0.0.1/" +
                                                                     std::to_string(silent.Port()) + ":/srv/x.fdb\r\n");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Points the child's settings into the temporary folder, so the run neither reads nor changes
    // those of the user.
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(folder.file("config")));
    program.setProcessEnvironment(environment);
    program.start(SUITE_BIN_DIR "/sqlbench", {"/ini", QString::fromStdString(folder.file("Firebird_Aliases.ini"))});
    ASSERT_TRUE(program.waitForStarted());
    // The signal has to wait for this connection; sent earlier, it would end a program whose
    // attach had not begun. Nothing is typed or clicked, as the name reader connects by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Accept(); }, 60000)) << "the name reader did not connect";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // Far above the moment it takes, far below the client's own connect timeout.
    ASSERT_TRUE(program.waitForFinished(15000)) << "the process waited for the attach";
    // A process killed by SIGTERM would be reported as CrashExit, so NormalExit with code 0 shows
    // that the signal was handled and the program returned in the ordinary way.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

} // namespace

namespace {

using testsupport::kCharsetColumns;

TEST_F(SqlbenchWindow, SelectsAndUpdatesTheTextOfEachCharacterSet)
{
    TestDatabase db(testsupport::kCharsetSchema);
    Start("[Databases]\r\nPeople = " + db.location() + "\r\n");
    for (const auto& column : kCharsetColumns) {
        SCOPED_TRACE(column.Name);
        // The first pass inserts row 1, the later ones find it by its key and update just the
        // named column. The table thus keeps a single row, which gathers the texts of all columns
        // for the checks at the end.
        Run("People", std::string("update or insert into PEOPLE (ID, ") + column.Name + ") values (1, '" +
                          column.Text + "')");
        EXPECT_TRUE(errors.empty()) << errors.front();
        Run("People", std::string("select ") + column.Name + " from PEOPLE");
        EXPECT_EQ(Cell(0, 0), column.Text);
        // A text encoded and decoded with the same wrong character set would still look right in
        // the grid; reading it over a second connection checks what was really stored.
        EXPECT_EQ(ReadFromSecondConnection(db.location(), std::string("select ") + column.Name + " from PEOPLE"),
                  column.Text);
    }
    // 8-bit text in a column of character set NONE shows as Windows-1252.
    Run("People", "update PEOPLE set RAW = cast(x'6E61EF7665' as varchar(20) character set none)");
    Run("People", "select RAW from PEOPLE");
    // The byte EF is ï in Windows-1252. Followed by 76 it is not valid UTF-8, so reading the
    // column as UTF-8 could not give this word.
    EXPECT_EQ(Cell(0, 0), "naïve");

    // The Cyrillic text does not fit the WESTERN column, so the whole statement fails, including
    // the 'Ok' that would fit by itself.
    Run("People", "update PEOPLE set CYRILLIC = 'Ok', WESTERN = 'Привет'");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Cannot transliterate character between character sets"), std::string::npos)
        << errors[0];
    // Both columns must still hold the texts written in the loop. The indexes 2 and 0 rest on the
    // order of kCharsetColumns, so reordering that table means changing them here.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select CYRILLIC from PEOPLE"), kCharsetColumns[2].Text);
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select WESTERN from PEOPLE"), kCharsetColumns[0].Text);
}

} // namespace
