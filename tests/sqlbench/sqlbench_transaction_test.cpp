// Sqlbench's transactions on fresh embedded databases: every Autocommit run
// sees what was committed before it, Manual mode keeps one transaction until
// Commit or Rollback, and held work is never left without asking.
#include "sqlbench_fixture.h"

#include "../gui/modal.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>

#include <csignal>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// coalesce turns NULL into '-', so an untouched note can be compared as plain text. As the schema
// leaves it NULL, "-" read by a second connection means that no change to bolt was committed.
const char* const NoteOfBolt = "select coalesce(NOTE, '-') from PARTS where ID = 1";

// Adds short ways to start, run and read the transaction state. They all work on form, so a test
// must have called StartStock, or made the form itself, before using them.
class SqlbenchTransactions : public SqlbenchWindow {
protected:
    QString Status() const { return form->statusBar()->currentMessage(); }
    QString TransactionLabel() const { return form->TransactionBar->Transaction_UILabel->text(); }
    // Stock stays the first alias and so the selected one; more holds further alias lines, each
    // ending in its own CR LF, which get the indexes from 1 on.
    void StartStock(const TestDatabase& db, const std::string& more = {})
    {
        Start("[Databases]\r\nStock = " + db.location() + "\r\n" + more);
    }
    void RunScript(const std::string& sql)
    {
        Type("Stock", sql);
        Click(form->Run_Script_UIButton);
    }
    // Index 1 is Manual and 0 Autocommit. Setting the index sends the box's change signal, so the
    // window reacts as it does to a user's choice.
    void ChooseManual() { form->TransactionBar->TransactionMode_ComboBox->setCurrentIndex(1); }
    // Asks the transaction object and not the box, so a choice that was shown but refused is
    // noticed.
    bool Manual() const { return form->Transaction->Mode() == TTransactionMode::Manual; }
    // Key presses reach the window's shortcuts only when it is active.
    void PressInEditor(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QApplication::setActiveWindow(form.get());
        // An ASSERT in a helper returns from the helper alone: the key is then not sent and the
        // failure is recorded, but the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Input_Query_UIMemo->setFocus();
        QTest::keyClick(form->Input_Query_UIMemo, key, modifiers);
        WaitUntilIdle();
    }
};

// A delete right after a script sees the rows the script committed, also
// when the script failed after its COMMIT.
TEST_F(SqlbenchTransactions, EachAutocommitRunSeesWhatWasCommittedBeforeIt)
{
    // The first script leaves its row to the commit at the end of the run. The second commits row
    // 9 itself and then fails on the duplicate ID 1, which must not take row 9 away.
    const char* const scripts[] = {
        "insert into PARTS values (9, 'Testland', 'Tl')",
        "insert into PARTS values (9, 'Testland', 'Tl'); commit; insert into PARTS values (1, 'dup', NULL);",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        TestDatabase db(PartsSchema);
        StartStock(db);
        // The list belongs to the fixture and outlives the window of a single pass, so each pass
        // starts with an empty one.
        errors.clear();
        RunScript(script);
        Run("Stock", "delete from PARTS where NAME = 'Testland'");
        // The count is the point: a delete working in a view from before the script would find no
        // Testland and change 0 rows.
        EXPECT_TRUE(Status().startsWith("Statement executed and committed, 1 row changed")) << Status().toStdString();
        EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS where ID = 9"), "0");
        form.reset();
        session.reset();
    }
}

// The cross join of a system table with itself gives far more than enough rows in a database
// without data of its own, and first cuts them to 1500. That is above the 1,000 rows the grid
// reads at first, so the result stays partly unread.
const char* const LongResult = "select first 1500 a.RDB$TYPE from RDB$TYPES a cross join RDB$TYPES b";

// The grid reads a long result on as it scrolls: the run that opened it is
// committed all the same, and its view of the database holds no later run.
TEST_F(SqlbenchTransactions, AResultStillReadingHoldsNoLaterRunInItsOldView)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    RunScript(std::string("update PARTS set NOTE = 'r' where ID = 1; ") + LongResult);
    ASSERT_TRUE(Status().startsWith("2 statements ran, 1 row changed")) << Status().toStdString();
    // The update is visible outside although the select after it is still being read: an open
    // result must not delay the commit.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), NoteOfBolt), "r");
    ExecuteOnSecondConnection(db.location(), "insert into PARTS values (9, 'late', NULL)");
    form->DBGrid1->setFocus();
    // Ctrl+End goes to the last row, which makes the grid fetch the remaining 500 of the 1500
    // rows.
    QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    WaitUntilIdle();
    EXPECT_EQ(GridRows(), 1500);
    for (QWidget* run : {form->Run_Query_UIButton, form->Run_Script_UIButton}) {
        // This result is opened while row 9 is still called 'late' and stays partly unread. A
        // delete sharing its view would look for 'later' in vain and change nothing.
        Run("Stock", LongResult);
        ExecuteOnSecondConnection(db.location(), "update PARTS set NAME = 'later' where ID = 9");
        Type("Stock", "delete from PARTS where NAME = 'later'");
        Click(run);
        EXPECT_TRUE(Status().contains("1 row changed")) << Status().toStdString();
        // The delete has taken row 9 away; it is put back under its first name so that the second
        // button starts from the same state.
        ExecuteOnSecondConnection(db.location(), "insert into PARTS values (9, 'late', NULL)");
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Results that keep their transactions open to read on, pinned or not, show
// on the transaction bar, which lets them go on request: the rows read stay.
TEST_F(SqlbenchTransactions, TheBarShowsTheTransactionsResultsKeepAndLetsThemGo)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    EXPECT_FALSE(form->TransactionBar->ReleaseResults_UIButton->isEnabled());
    Run("Stock", LongResult);
    // Pinned, the first result stays when the next run brings its own, so two results are left
    // reading, each with a transaction.
    form->Results->SetPinned(0, true);
    Run("Stock", LongResult);
    EXPECT_TRUE(TransactionLabel().startsWith("Results keep 2 transactions open, the oldest ")) << TransactionLabel().toStdString();
    EXPECT_TRUE(form->TransactionBar->Transaction_UILabel->isVisible());
    ASSERT_TRUE(form->TransactionBar->ReleaseResults_UIButton->isEnabled());
    Click(form->TransactionBar->ReleaseResults_UIButton);
    EXPECT_FALSE(form->TransactionBar->Transaction_UILabel->isVisible()) << TransactionLabel().toStdString();
    EXPECT_FALSE(form->TransactionBar->ReleaseResults_UIButton->isEnabled());
    // Letting go ends the reading at the 1,000 rows fetched so far; the other 500 are given up and
    // the grid keeps what it has.
    EXPECT_TRUE(Status().startsWith("1,000 rows read, the rest was not read")) << Status().toStdString();
    EXPECT_EQ(GridRows(), 1000);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Follows one window through a commit and a rollback. In between, the second connection shows what
// is really stored, while the label and status line have to give the matching counts.
TEST_F(SqlbenchTransactions, ManualModeHoldsTheWorkUntilCommitOrRollback)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    EXPECT_FALSE(Manual()) << "Autocommit is the default";
    EXPECT_FALSE(form->TransactionBar->Transaction_UILabel->isVisible());
    ChooseManual();
    ASSERT_TRUE(Manual());
    EXPECT_EQ(TransactionLabel(), "No open transaction");
    EXPECT_FALSE(form->TransactionBar->Commit_UIButton->isEnabled());

    Run("Stock", "update PARTS set NOTE = 'm' where ID = 1");
    EXPECT_TRUE(Status().startsWith("Statement executed, 1 row changed, not committed yet")) << Status().toStdString();
    EXPECT_TRUE(TransactionLabel().startsWith("Open transaction: ")) << TransactionLabel().toStdString();
    EXPECT_TRUE(TransactionLabel().endsWith(", 1 statement, 1 row changed")) << TransactionLabel().toStdString();
    // The change is still pending, so from outside bolt's note is NULL as before.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), NoteOfBolt), "-");
    // A select reads in the open transaction; rows are counted to its end.
    RunScript("update PARTS set NOTE = 'n' where ID > 1; select NOTE from PARTS order by ID");
    // Row 1 shows the 'm' of the earlier run although it is not committed: the script works in the
    // same transaction and sees its own changes.
    EXPECT_EQ(Cell(0, 0), "m");
    // The counts run on over both runs: 1 + 2 statements and 1 + 2 changed rows. The select counts
    // as a statement but changes no row.
    EXPECT_TRUE(TransactionLabel().endsWith(", 3 statements, 3 rows changed")) << TransactionLabel().toStdString();
    ASSERT_TRUE(form->TransactionBar->Commit_UIButton->isEnabled());
    PressInEditor(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Status().startsWith("Committed: 3 statements, 3 rows changed")) << Status().toStdString();
    EXPECT_EQ(ReadFromSecondConnection(db.location(), NoteOfBolt), "m");
    EXPECT_EQ(TransactionLabel(), "No open transaction");

    Run("Stock", "delete from PARTS");
    PressInEditor(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // The counts began anew after the commit, so they cover the delete alone, with its 3 rows.
    EXPECT_TRUE(Status().startsWith("Rolled back: 1 statement, 3 rows changed")) << Status().toStdString();
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS"), "3");
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The mode is kept in the settings for the next start.
    form.reset();
    // The old window is gone before the new one is built on the same session, so the mode cannot
    // come from the old form's boxes.
    form = std::make_unique<TForm1>(*session);
    EXPECT_TRUE(Manual());
    EXPECT_EQ(form->TransactionBar->TransactionMode_ComboBox->currentText(), "Manual");
}

// In Manual mode a failed or cancelled statement is undone alone: the work
// before it stays in the open transaction.
TEST_F(SqlbenchTransactions, ManualModeUndoesOnlyTheStatementThatFailedOrWasCancelled)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    ChooseManual();
    Run("Stock", "update PARTS set NOTE = 'kept' where ID = 1");
    Run("Stock", "insert into PARTS values (1, 'dup', NULL)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(Status(), "The statement failed and was undone; the transaction stays open");
    // The update gives the cancel something to undo, and the loop of 900,000,000,000 steps is far
    // too long to end by itself during the test.
    Type("Stock", "execute block as declare N bigint = 0; begin update PARTS set NOTE = 'lost'; "
                  "while (N < 900000000000) do N = N + 1; end");
    // This plain mouse click returns while the statement is running, which leaves the test free to
    // press Cancel.
    QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
    QTest::qWait(300);
    // Had the statement ended already, Cancel would have nothing to stop and the checks below
    // would say nothing.
    ASSERT_TRUE(form->Running());
    Click(form->Cancel_UIButton);
    EXPECT_EQ(Status(), "Cancelled; the statement stopped was undone, the transaction stays open");
    Run("Stock", "select NOTE from PARTS order by ID");
    EXPECT_EQ(Cell(0, 0), "kept");
    // Row 2 still has the empty note of the schema, not 'lost'. Row 1 keeps the text from before,
    // so the undoing went back to the start of the cancelled statement and no further.
    EXPECT_EQ(Cell(1, 0), "");
    Click(form->TransactionBar->Commit_UIButton);
    EXPECT_EQ(ReadFromSecondConnection(db.location(), NoteOfBolt), "kept");
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS where NOTE = 'lost'"), "0");
}

// A statement undone in Manual mode before any work was held says what the
// transaction bar shows: no transaction is open.
TEST_F(SqlbenchTransactions, AStatementUndoneBeforeAnyWorkSaysWhatTheTransactionBarShows)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    ChooseManual();
    // The very first statement of the mode fails on the duplicate ID 1. With no earlier work to
    // keep, no transaction may stay open.
    Run("Stock", "insert into PARTS values (1, 'dup', NULL)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(Status(), "The statement failed and was undone; no transaction is open");
    EXPECT_EQ(TransactionLabel(), "No open transaction");
    Type("Stock", "execute block as declare N bigint = 0; begin while (N < 900000000000) do N = N + 1; end");
    QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
    QTest::qWait(300);
    ASSERT_TRUE(form->Running());
    Click(form->Cancel_UIButton);
    EXPECT_EQ(Status(), "Cancelled; the statement stopped was undone, no transaction is open");
    EXPECT_EQ(TransactionLabel(), "No open transaction");
    EXPECT_FALSE(form->TransactionBar->Commit_UIButton->isEnabled());
    EXPECT_FALSE(form->TransactionBar->Rollback_UIButton->isEnabled());
    // Still the one error of the insert: a cancel is told in the status line and adds nothing to
    // the error box.
    EXPECT_EQ(errors.size(), 1u);
}

// Export writes the rows the grid shows: in Manual mode also those of the
// work not committed yet.
TEST_F(SqlbenchTransactions, ExportInManualModeWritesTheRowsTheGridShows)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    ChooseManual();
    // Row 4 exists only inside the open transaction, so an export reading in a transaction of its
    // own would write three rows.
    Run("Stock", "insert into PARTS values (4, 'pin', NULL)");
    Run("Stock", "select ID, NAME from PARTS order by ID");
    ASSERT_EQ(GridRows(), 4);
    const std::string target = folder.file("parts.csv");
    // Stands in for the file dialog, which would otherwise wait for a user.
    form->ChooseExportFile = [&] { return QString::fromStdString(target); };
    Click(form->Export_UIButton);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(testsupport::readFile(target), "ID,NAME\r\n1,bolt\r\n2,nut\r\n3,washer\r\n4,pin\r\n");
    EXPECT_TRUE(Status().startsWith("4 rows exported to ")) << Status().toStdString();
    // Exporting must not end the transaction; the insert is still there to be committed or rolled
    // back.
    EXPECT_TRUE(form->Transaction->HoldsWork());
}

// Closing the window, choosing another alias and going back to Autocommit
// ask what becomes of held work; Cancel keeps it and what was asked for is not done.
TEST_F(SqlbenchTransactions, LeavingHeldWorkAsksToCommitOrRollBack)
{
    enum class TLeave { Close, Alias, Autocommit };
    using TEnd = TTransactionBar::TEnd;
    // The note is 'q' after Commit alone. Rollback and Cancel both leave '-', as rolled back and
    // still pending work look the same from outside; HoldsWork below tells them apart.
    const struct {
        TLeave leave;
        TEnd answer;
        const char* note;   // seen by a second connection afterwards
        const char* phrase; // in the question
    } cases[] = {
        {TLeave::Close, TEnd::Commit, "q", "closing the window"},
        {TLeave::Close, TEnd::Rollback, "-", "closing the window"},
        {TLeave::Close, TEnd::Cancel, "-", "closing the window"},
        {TLeave::Alias, TEnd::Commit, "q", "choosing another alias"},
        {TLeave::Alias, TEnd::Cancel, "-", "choosing another alias"},
        {TLeave::Autocommit, TEnd::Rollback, "-", "switching to Autocommit"},
        {TLeave::Autocommit, TEnd::Cancel, "-", "switching to Autocommit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + " / " + std::to_string(static_cast<int>(c.answer)));
        TestDatabase db(PartsSchema), other(PartsSchema);
        StartStock(db, "Other = " + other.location() + "\r\n");
        ChooseManual();
        Run("Stock", "update PARTS set NOTE = 'q' where ID = 1");
        QString question;
        // Replaces the message box, giving the answer of the case and keeping the question so that
        // its wording can be checked.
        form->TransactionBar->AskEnd = [&](const QString& text) {
            question = text;
            return c.answer;
        };
        bool done = false;
        switch (c.leave) {
        case TLeave::Close:
            done = form->close();
            break;
        case TLeave::Alias:
            form->Database_ComboBox->setCurrentIndex(1);
            // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the
            // test sends it itself.
            emit form->Database_ComboBox->activated(1);
            // After Cancel the box must name Stock again, so this is false in that case.
            done = form->Database_ComboBox->currentText() == "Other";
            break;
        case TLeave::Autocommit:
            form->TransactionBar->TransactionMode_ComboBox->setCurrentIndex(0);
            done = !Manual();
            break;
        }
        EXPECT_EQ(question, QStringLiteral("A transaction is open, holding 1 statement, 1 row changed. Commit it before ") +
                                c.phrase + "?");
        // Commit and Rollback both let the step go on and leave nothing held; Cancel stops the
        // step and keeps the work.
        EXPECT_EQ(done, c.answer != TEnd::Cancel);
        EXPECT_EQ(form->Transaction->HoldsWork(), c.answer == TEnd::Cancel);
        EXPECT_EQ(ReadFromSecondConnection(db.location(), NoteOfBolt), c.note);
        EXPECT_TRUE(errors.empty()) << errors.front();
        form.reset();
        session.reset();
    }
}

// Here AskEnd is left as the window sets it, so the real message box appears and is answered
// through its buttons.
TEST_F(SqlbenchTransactions, TheQuestionIsAMessageBoxWithCommitRollbackAndCancel)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    ChooseManual();
    Run("Stock", "update PARTS set NOTE = 'b' where ID = 1");
    QStringList buttons;
    // Has to be set up before close(), which does not return until the box is answered.
    guitest::OnNextModal<QMessageBox>([&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            buttons << button->text().remove(QLatin1Char('&'));
        for (QAbstractButton* button : box.buttons())
            if (button->text() == "Rollback")
                button->click();
    });
    EXPECT_TRUE(form->close());
    // The order of the buttons depends on the platform's style, so they are sorted before the
    // comparison.
    buttons.sort();
    EXPECT_EQ(buttons.join(','), "Cancel,Commit,Rollback");
    EXPECT_EQ(ReadFromSecondConnection(db.location(), NoteOfBolt), "-");
    EXPECT_FALSE(form->Transaction->HoldsWork());
}

TEST_F(SqlbenchTransactions, SigtermRollsBackHeldWorkAndSaysSoOnStandardError)
{
    TestDatabase db(PartsSchema);
    StartStock(db);
    ChooseManual();
    // Must be in place before the signal is raised: by default SIGTERM would end the test process
    // itself.
    const gui::TTerminationSignals endOnSignal;
    Run("Stock", "update PARTS set NOTE = 's'");
    bool asked = false;
    // Answers Commit on purpose: if the question were asked after all, the work would be stored
    // and the row count at the end would show it too.
    form->TransactionBar->AskEnd = [&](const QString&) {
        asked = true;
        return TTransactionBar::TEnd::Commit;
    };
    testing::internal::CaptureStderr();
    std::raise(SIGTERM);
    // The window closes from the event loop, which this wait keeps running. The outcome is only
    // stored here, so that the captured error output is fetched before anything is judged.
    const bool closed = QTest::qWaitFor([&] { return !form->isVisible(); }, 120000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(asked);
    EXPECT_NE(said.find("the open transaction (1 statement, 3 rows changed) was rolled back"), std::string::npos) << said;
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS where NOTE = 's'"), "0");
}

// Plan (Ctrl+P) with another alias in the box leaves held work only as the
// user says, as a run does.
TEST_F(SqlbenchTransactions, PlanWithAnotherAliasAsksBeforeTheHeldWorkIsLeft)
{
    using TEnd = TTransactionBar::TEnd;
    for (const TEnd answer : {TEnd::Cancel, TEnd::Commit}) {
        // The expectations below turn on this: with Cancel everything stays with Stock, with
        // Commit the work is stored and the window moves on to Other.
        const bool kept = answer == TEnd::Cancel;
        SCOPED_TRACE(kept ? "Cancel" : "Commit");
        TestDatabase db(PartsSchema), other("CREATE TABLE OTHER (X INTEGER);");
        StartStock(db, "Other = " + other.location() + "\r\n");
        ChooseManual();
        Run("Stock", "update PARTS set NOTE = 'p' where ID = 1");
        QString question;
        form->TransactionBar->AskEnd = [&](const QString& text) {
            question = text;
            return answer;
        };
        Type("Other", "select * from OTHER");
        // Asking for a plan changes no data, yet it needs the other database, and opening that
        // would mean leaving the transaction on Stock.
        PressInEditor(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(question, "A transaction is open, holding 1 statement, 1 row changed. Commit it before choosing "
                            "another alias?");
        EXPECT_EQ(form->Transaction->HoldsWork(), kept);
        EXPECT_EQ(ReadFromSecondConnection(db.location(), NoteOfBolt), kept ? "-" : "p");
        EXPECT_EQ(form->Database_ComboBox->currentText(), kept ? "Stock" : "Other");
        // The box and the session have to agree; otherwise the next statement would run on a
        // database other than the one named.
        EXPECT_EQ(session->GetDatabase(), kept ? db.location() : other.location());
        EXPECT_EQ(TransactionLabel().startsWith("Open transaction: "), kept) << TransactionLabel().toStdString();
        // The table OTHER exists in the second database alone, so its name in the plan shows that
        // the plan was made there.
        EXPECT_EQ(form->PlanView->Plan_UIMemo->toPlainText().contains("OTHER"), !kept);
        EXPECT_TRUE(errors.empty()) << errors.front();
        form.reset();
        session.reset();
    }
}

} // namespace
