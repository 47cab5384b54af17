// Cancelling Sqlbench's background runs on fresh embedded databases: nothing
// of a cancelled statement commits later, and Cancel, closing the window and
// SIGTERM stop a read of all rows on the server.
#include "sqlbench_fixture.h"

#include "TerminationSignals.h"

#include <QStatusBar>

#include <csignal>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

class SqlbenchCancel : public SqlbenchWindow {
protected:
    QString Status() const { return form->statusBar()->currentMessage(); }
    void StartStock(const TestDatabase& db) { Start("[Databases]\r\nStock = " + db.location() + "\r\n"); }
};

const char* const IndexExists = "select count(*) from RDB$INDICES where RDB$INDEX_NAME = 'IXB'";

// An index is built when its transaction commits: a Cancel that lands then
// rolls the transaction back, and closing the window commits nothing later.
TEST_F(SqlbenchCancel, ACancelDuringTheCommitRollsBackAndNothingIsCommittedLater)
{
    TestDatabase db("CREATE TABLE BIG (N INTEGER, B VARCHAR(60));");
    StartStock(db);
    Run("Stock", "execute block as declare I integer = 0; begin while (I < 300000) do begin "
                 "insert into BIG values (:I, lpad(mod(:I * 7919, 1000003), 60, 'x')); I = I + 1; end end");
    ASSERT_TRUE(errors.empty()) << errors.front();
    Type("Stock", "create index IXB on BIG(B)");
    QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
    QTest::qWait(100); // the statement has run, or nearly; the commit builds the index
    ASSERT_TRUE(form->Running()) << "the index was built before the cancel";
    QTest::mouseClick(form->Cancel_UIButton, Qt::LeftButton);
    WaitUntilIdle();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // On a busy machine the commit may end before the Cancel lands; the
    // status must then say so, and what it says must stay true after closing.
    const bool tooLate = Status() == QStringLiteral("Cancelled too late: the statement was committed");
    if (!tooLate) {
        EXPECT_EQ(Status(), QStringLiteral("Cancelled; nothing was committed"));
    }
    const std::string committed = tooLate ? "1" : "0";
    EXPECT_EQ(ReadFromSecondConnection(db.location(), IndexExists), committed);
    Run("Stock", "select count(*) from BIG");
    EXPECT_EQ(Cell(0, 0), "300000");
    form.reset();
    session.reset();
    EXPECT_EQ(ReadFromSecondConnection(db.location(), IndexExists), committed);
}

// What the status line says of a cancelled run follows what was committed.
TEST_F(SqlbenchCancel, ACancelledRunSaysWhetherItsStatementWasCommitted)
{
    const struct {
        bool script;
        bool stopAtOnce; // the cancel came before the first statement, else after the last
        const char* status;
        const char* note;
    } cases[] = {
        {false, true, "Cancelled; nothing was committed", "-"},
        {false, false, "Cancelled too late: the statement was committed", "x"},
        {true, false, "Cancelled too late: the statements were committed", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        TestDatabase db(PartsSchema);
        StartStock(db);
        session->SetDatabaseAlias("Stock");
        TScriptStatement statement;
        statement.Text = QStringLiteral("update PARTS set NOTE = 'x' where ID = 1");
        {
            TSqlbenchTransaction transaction(*session->IBDatabase_Basic);
            TStatementRun run(*session, transaction, {statement}, c.script);
            run.Run([&] { return c.stopAtOnce; });
            EXPECT_EQ(run.CancelledText().toStdString(), c.status);
        }
        EXPECT_EQ(ReadFromSecondConnection(db.location(), "select coalesce(NOTE, '-') from PARTS where ID = 1"), c.note);
        form.reset();
        session.reset();
    }
}

// Rows 1 to 1,000 come at once, the next one only after a long loop, after
// which the procedure counts its end in a generator, which no transaction
// undoes: a read stopped on the server leaves it at 0.
const char* const SlowAfterFirstChunk =
    "execute block returns (N integer) as declare I bigint; begin N = 0; "
    "while (N < 1000) do begin N = N + 1; suspend; end "
    "I = 0; while (I < 200000000) do I = I + 1; "
    "N = gen_id(SLOW_ENDED, 1); suspend; end";

TEST_F(SqlbenchCancel, CancelClosingTheWindowAndSigtermStopAReadOfAllRowsOnTheServer)
{
    enum class TStop { Cancel, Close, Sigterm };
    for (const TStop stop : {TStop::Cancel, TStop::Close, TStop::Sigterm}) {
        SCOPED_TRACE(static_cast<int>(stop));
        TestDatabase db("CREATE SEQUENCE SLOW_ENDED;");
        StartStock(db);
        const gui::TTerminationSignals endOnSignal;
        Run("Stock", SlowAfterFirstChunk);
        ASSERT_TRUE(Status().startsWith("1,000 rows read, more to come")) << Status().toStdString();
        form->DBGrid1->setFocus();
        QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(form->Running());
        QTest::qWait(300);
        switch (stop) {
        case TStop::Cancel:
            QTest::mouseClick(form->Cancel_UIButton, Qt::LeftButton);
            WaitUntilIdle();
            EXPECT_TRUE(Status().startsWith("Cancelled, 1,000 rows read")) << Status().toStdString();
            break;
        case TStop::Close:
            EXPECT_TRUE(form->close());
            break;
        case TStop::Sigterm:
            std::raise(SIGTERM);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 120000));
            break;
        }
        EXPECT_FALSE(form->Running());
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_EQ(ReadFromSecondConnection(db.location(), "select gen_id(SLOW_ENDED, 0) from rdb$database"), "0");
        form.reset();
        session.reset();
    }
}

} // namespace
