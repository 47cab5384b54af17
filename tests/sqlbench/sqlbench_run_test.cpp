// Sqlbench's runs on the worker thread, the selection, scripts, error
// positions and the history, on fresh embedded databases.
#include "sqlbench_fixture.h"

#include <QStatusBar>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// Statements that run until they are stopped: one read as rows, one executed.
const char* const EndlessSelect =
    "execute block returns (N bigint) as begin N = 0; while (N < 900000000000) do N = N + 1; suspend; end";
const char* const EndlessStatement =
    "execute block as declare N bigint = 0; begin while (N < 900000000000) do N = N + 1; end";

// The endless statements still running on the server.
const char* const RunningEndless =
    "select count(*) from MON$STATEMENTS where MON$STATE = 1 and MON$SQL_TEXT starting with 'execute block'";

class SqlbenchRun : public SqlbenchWindow {
protected:
    QString Status() const { return form->statusBar()->currentMessage(); }
    // Starts a run and waits until the window says it is running.
    void StartEndless(const std::string& sql)
    {
        Type("Stock", sql);
        QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
        ASSERT_TRUE(form->Running());
        QTest::qWait(300); // the statement is under way on the server
        ASSERT_TRUE(form->Running());
    }
};

TEST_F(SqlbenchRun, ALongStatementIsCancelledByTheButtonOrEscapeAndTheConnectionGoesOn)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    const struct {
        const char* sql;
        bool escape;
    } cases[] = {{EndlessSelect, false}, {EndlessSelect, true}, {EndlessStatement, false}, {EndlessStatement, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + (c.escape ? " / Escape" : " / button"));
        StartEndless(c.sql);
        EXPECT_TRUE(Status().startsWith(QStringLiteral("Running… "))) << Status().toStdString();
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
        EXPECT_EQ(Status(), QStringLiteral("Cancelled"));
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(form->Run_Query_UIButton->isEnabled());
        EXPECT_FALSE(form->Cancel_UIButton->isEnabled());
        EXPECT_NE(form->DBGrid1->cursor().shape(), Qt::BusyCursor);

        Run("Stock", RunningEndless);
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_EQ(GridRows(), 1);
        EXPECT_EQ(Cell(0, 0), "0");
        errors.clear();
    }
}

TEST_F(SqlbenchRun, ClosingTheWindowDuringARunCancelsIt)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    StartEndless(EndlessStatement);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->Running());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(ReadFromSecondConnection(db.location(), RunningEndless), "0");
}

} // namespace
