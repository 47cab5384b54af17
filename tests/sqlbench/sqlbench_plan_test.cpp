// Sqlbench's Plan view: the engine's plan with every run and on request
// without running, and the statistics of a run, on fresh embedded databases.
#include "sqlbench_fixture.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStatusBar>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// BIG gets the IDs 0 to 2499, more than a first read brings into the grid, so that reading on can
// be tested. The block has semicolons inside, hence the change of terminator around it.
const std::string Schema = std::string(PartsSchema) +
                           "CREATE INDEX PARTS_NAME ON PARTS (NAME);"
                           "CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY);"
                           "\nSET TERM ^;\n"
                           "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                           "WHILE (I < 2500) DO BEGIN INSERT INTO BIG VALUES (:I); I = I + 1; END END^\n"
                           "SET TERM ;^"
                           "COMMIT;";

class SqlbenchPlan : public SqlbenchWindow {
protected:
    // The fixture's members exist before SetUp is called, so the database is already there when
    // its location is written to the alias file.
    void SetUp() override { Start("[Databases]\r\nStock = " + db.location() + "\r\n"); }

    std::string Plan() const { return form->PlanView->Plan_UIMemo->toPlainText().toStdString(); }
    QString Statistics() const { return form->PlanView->Statistics_UILabel->text(); }
    QString Status() const { return form->statusBar()->currentMessage(); }
    // A number the statistics line gives after `name`, as "Fetches 1,234"; -1 when missing.
    long long Statistic(const QString& name) const
    {
        // The name is escaped and must be followed by a space and digits with thousands
        // separators: "Fetches 1,234" gives 1234. Since a missing counter gives -1, a test for 0
        // or more also proves that the counter is shown.
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(" ([0-9,]+)")).match(Statistics());
        return match.hasMatch() ? match.captured(1).remove(QLatin1Char(',')).toLongLong() : -1;
    }
    long long RowsFetched() const
    {
        // Here the number stands before its words, and both "1 row fetched" and "2,500 rows
        // fetched" match.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("([0-9,]+) rows? fetched")).match(Statistics());
        return match.hasMatch() ? match.captured(1).remove(QLatin1Char(',')).toLongLong() : -1;
    }
    // Read through another connection, so it counts committed rows only.
    std::string CountParts() const { return ReadFromSecondConnection(db.location(), "select count(*) from PARTS"); }

    TestDatabase db{Schema};
};

TEST_F(SqlbenchPlan, ARunShowsThePlanOfItsSelectNamingTheIndex)
{
    Run("Stock", "select NAME from PARTS where NAME = 'nut'");
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(GridRows(), 1);
    EXPECT_EQ(Plan(), "PLAN (PARTS INDEX (PARTS_NAME))");
    EXPECT_TRUE(form->PlanView->isVisible());
}

TEST_F(SqlbenchPlan, CtrlPShowsThePlanWithoutRunningTheStatement)
{
    // This run fills the grid with three rows; the test then shows that planning the delete leaves
    // both the grid and the table as they were.
    Run("Stock", "select * from PARTS");
    Type("Stock", "delete from PARTS where NAME = 'bolt'");
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Input_Query_UIMemo->setFocus();
    QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_P, Qt::ControlModifier);
    WaitUntilIdle();
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(Plan(), "PLAN (PARTS INDEX (PARTS_NAME))");
    EXPECT_TRUE(Status().startsWith("Plan shown, nothing ran")) << Status().toStdString();
    EXPECT_EQ(CountParts(), "3");
    EXPECT_EQ(GridRows(), 3); // the last result stays
}

TEST_F(SqlbenchPlan, AScriptShowsEachStatementsPlanAsPreparedWhenItsTurnCame)
{
    // The update's plan can name the index only if it was prepared after the
    // statement before it ran; planning it leaves the index free to drop.
    Type("Stock", "create index PARTS_NOTE on PARTS (NOTE);\n"
                  "update PARTS set NAME = NAME where NOTE = 'zinc';\n"
                  "drop index PARTS_NOTE;\n"
                  "select * from NOSUCH;");
    Click(form->Run_Script_UIButton);
    // The one error comes from the last statement. Dropping the index in statement 3 would fail if
    // the plan of the update still held it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Status().startsWith("Stopped at statement 4 of 4")) << Status().toStdString();
    EXPECT_EQ(Plan(), "Statement 1: create index PARTS_NOTE on PARTS (NOTE)\n"
                      "No plan: the statement reads no table\n\n"
                      "Statement 2: update PARTS set NAME = NAME where NOTE = 'zinc'\n"
                      "PLAN (PARTS INDEX (PARTS_NOTE))\n\n"
                      "Statement 3: drop index PARTS_NOTE\n"
                      "No plan: the statement reads no table\n\n"
                      "Statement 4: select * from NOSUCH\n"
                      "Not prepared: Dynamic SQL Error\nSQL error code = -204\nTable unknown\nNOSUCH\n"
                      "At line 1, column 15");
}

TEST_F(SqlbenchPlan, StatisticsCountTheRunsPagesAndRowsUntilAllAreRead)
{
    Run("Stock", "select * from BIG");
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Compared with the grid and not with a fixed number, since at this point only part of the
    // 2,500 rows has been read.
    EXPECT_EQ(RowsFetched(), GridRows());
    const long long firstFetches = Statistic(QStringLiteral("Fetches"));
    EXPECT_GT(firstFetches, 0) << Statistics().toStdString();
    // These may well be zero, for instance when the pages were in the cache, so only their
    // presence is required.
    for (const char* counter : {"Reads", "Writes", "Marks"})
        EXPECT_GE(Statistic(QString::fromLatin1(counter)), 0) << counter << ": " << Statistics().toStdString();
    EXPECT_TRUE(Statistics().startsWith("Elapsed ")) << Statistics().toStdString();

    form->DBGrid1->setFocus();
    // Ctrl+End in the grid reads the remaining rows.
    QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    WaitUntilIdle();
    EXPECT_EQ(GridRows(), 2500);
    EXPECT_EQ(RowsFetched(), 2500) << Statistics().toStdString();
    // The figures belong to the whole result, so reading the rest adds to the page fetches of the
    // first part.
    EXPECT_GT(Statistic(QStringLiteral("Fetches")), firstFetches) << Statistics().toStdString();
}

TEST_F(SqlbenchPlan, AStatementsStatisticsShowItsPageWorkAndNoRows)
{
    Run("Stock", "update PARTS set NOTE = 'steel'");
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Must be 0 and not -1: the line names the rows even when a statement returns none.
    EXPECT_EQ(RowsFetched(), 0) << Statistics().toStdString();
    EXPECT_GT(Statistic(QStringLiteral("Marks")), 0) << Statistics().toStdString();
    // Without a WHERE clause the update goes through the whole table, so no index is named.
    EXPECT_EQ(Plan(), "PLAN (PARTS NATURAL)");
}

// One run has one time: the status line and the plan view give the same figure.
TEST_F(SqlbenchPlan, TheStatusLineAndThePlanViewGiveARunOneTime)
{
    // Exactly three decimals and the unit; the first such figure in each text is taken.
    const QRegularExpression seconds(QStringLiteral("([0-9]+\\.[0-9]{3}) s"));
    // A result read in part, a statement without rows, and a join over 2500 x 2500 = 6,250,000
    // pairs that takes noticeable time.
    for (const char* sql : {"select * from BIG", "update PARTS set NOTE = 'steel'",
                            "select count(*) from BIG a cross join BIG b"}) {
        SCOPED_TRACE(sql);
        Run("Stock", sql);
        ASSERT_TRUE(errors.empty()) << errors.front();
        const QRegularExpressionMatch inStatus = seconds.match(Status());
        const QRegularExpressionMatch inView = seconds.match(Statistics());
        ASSERT_TRUE(inStatus.hasMatch()) << Status().toStdString();
        ASSERT_TRUE(inView.hasMatch()) << Statistics().toStdString();
        // The digits are compared as text, so a figure rounded differently in one place would
        // show.
        EXPECT_EQ(inStatus.captured(1), inView.captured(1)) << Status().toStdString() << " / " << Statistics().toStdString();
    }
}

} // namespace
