// Sqlbench's window on the offscreen platform, against fresh embedded databases.
#include "sqlbench_fixture.h"

#include "process.h"

#include <QStatusBar>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

TEST_F(SqlbenchWindow, LayoutAndAliasesInFileOrderWithTheFirstSelected)
{
    Start("[Databases]\r\nZeta = /nowhere/z.fdb\r\nalpha = /nowhere/a.fdb\r\nMid = /nowhere/m.fdb\r\n");
    EXPECT_EQ(form->windowTitle(), "Sqlbench");
    EXPECT_EQ(form->Run_Query_UIButton->text(), "Run Query");
    EXPECT_EQ(form->Input_Query_UIMemo->font().family(), "Courier New");
    EXPECT_EQ(form->Input_Query_UIMemo->font().pointSize(), 9);
    EXPECT_TRUE(form->Database_ComboBox->isEditable());
    const QString sample = form->Input_Query_UIMemo->toPlainText();
    EXPECT_TRUE(sample.startsWith("select ")) << sample.toStdString();
    EXPECT_FALSE(sample.contains('\n'));

    ASSERT_EQ(form->Database_ComboBox->count(), 3);
    EXPECT_EQ(form->Database_ComboBox->itemText(0), "Zeta");
    EXPECT_EQ(form->Database_ComboBox->itemText(1), "alpha");
    EXPECT_EQ(form->Database_ComboBox->itemText(2), "Mid");
    EXPECT_EQ(form->Database_ComboBox->currentIndex(), 0);
    EXPECT_EQ(form->Database_ComboBox->currentText(), "Zeta");
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Query_DataSource.get());
}

TEST_F(SqlbenchWindow, SelectInAnyCaseAfterLeadingBlanksFillsTheGrid)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    for (const char* sql : {"select * from PARTS order by ID", "   SeLeCt * from PARTS order by ID",
                            "\r\n\t SELECT * from PARTS\r\norder by ID"}) {
        SCOPED_TRACE(sql);
        Run("Stock", sql);
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_EQ(GridRows(), 3);
        ASSERT_EQ(form->DBGrid1->ColumnCount(), 3);
        EXPECT_EQ(form->DBGrid1->ColumnFieldName(1), "NAME");
        EXPECT_EQ(Cell(0, 1), "bolt");
        EXPECT_EQ(Cell(0, 2), gui::TDBGridModel::NullText().toStdString());
        EXPECT_EQ(Cell(1, 2), "");
        EXPECT_EQ(Cell(2, 2), "zinc");
        EXPECT_TRUE(form->statusBar()->currentMessage().startsWith("3 rows"))
            << form->statusBar()->currentMessage().toStdString();
    }
}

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
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select NAME from PARTS where ID = 1"), "hex bolt");
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith("Statement executed and committed"));
}

TEST_F(SqlbenchWindow, ServerErrorReachesTheErrorBoxAndTheWindowGoesOn)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Run("Stock", "select * from NOSUCH");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Table unknown\r\nNOSUCH"), std::string::npos) << errors[0];
    Run("Stock", "delete from NOSUCH");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("Table unknown"), std::string::npos) << errors[1];
    Run("Stock", "select * from PARTS");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(GridRows(), 3);
}

TEST_F(SqlbenchWindow, SelectNotFollowedByABlankIsExecutedAndItsErrorShown)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    for (const char* sql : {"select\r\n* from PARTS", "select\t* from PARTS", "select*from PARTS"}) {
        SCOPED_TRACE(sql);
        errors.clear();
        Run("Stock", sql);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_FALSE(errors[0].empty());
        EXPECT_EQ(GridRows(), 0);
    }
    // The query transaction is left as the failed statement left it; the next select still works.
    errors.clear();
    Run("Stock", "select * from PARTS");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(GridRows(), 3);
}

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

TEST_F(SqlbenchWindow, UnknownAliasRunsAgainstThePreviousConnection)
{
    TestDatabase first(PartsSchema);
    TestDatabase second("CREATE TABLE OTHER (X INTEGER);");
    Start("[Databases]\r\nFirst = " + first.location() + "\r\nSecond = " + second.location() + "\r\n");
    Run("First", "select * from PARTS");
    ASSERT_EQ(GridRows(), 3);
    Run("Nowhere", "select NAME from PARTS where ID = 3");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(session->DatabaseAlias(), "Nowhere");
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "washer");

    Run("Second", "select * from OTHER");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(form->DBGrid1->ColumnFieldName(0), "X");
}

TEST_F(SqlbenchWindow, UnreachableDatabaseShowsNothingAndEmptiesTheGrid)
{
    TestDatabase db(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\nGone = " + folder.file("missing.fdb") + "\r\n");
    Run("Stock", "select * from PARTS");
    ASSERT_EQ(GridRows(), 3);
    Run("Gone", "select * from PARTS");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(GridRows(), 0);
    EXPECT_FALSE(session->IBDatabase_Basic->Connected());
}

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
    form->Input_Query_UIMemo->setPlainText("select * from PARTS");
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Input_Query_UIMemo->setFocus();
    QTest::keyClick(form->Input_Query_UIMemo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(GridRows(), 3);
    EXPECT_EQ(form->Input_Query_UIMemo->toPlainText(), "select * from PARTS");
}

TEST(SqlbenchProgram, WithoutADisplaySaysSoAndEndsWithAFailureStatus)
{
    testsupport::ProcessOptions options;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        options.env[name] = std::nullopt;
    auto result = testsupport::runProcess(SUITE_BIN_DIR "/sqlbench", {}, options);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_LT(result.exitCode, 128) << "ended by a signal";
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
}

} // namespace
