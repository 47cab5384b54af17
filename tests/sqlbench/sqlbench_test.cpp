// Sqlbench's window on the offscreen platform, against fresh embedded databases.
#include "Sqlbench_frm.h"

#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "ktProcess.h"
#include "process.h"
#include "test_database.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TempFolder;
using testsupport::TestDatabase;

const char* const PartsSchema =
    "CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), NOTE VARCHAR(20));"
    "INSERT INTO PARTS VALUES (1, 'bolt', NULL);"
    "INSERT INTO PARTS VALUES (2, 'nut', '');"
    "INSERT INTO PARTS VALUES (3, 'washer', 'zinc');"
    "COMMIT;";

// The first value of a select, read through a connection of its own.
std::string ReadFromSecondConnection(const std::string& location, const std::string& sql)
{
    TIBDatabase database;
    database.SetDatabaseName(location);
    database.Open();
    TIBTransaction transaction;
    transaction.SetDefaultDatabase(&database);
    TIBQuery query;
    query.SetDatabase(&database);
    query.SetTransaction(&transaction);
    query.SetSQL(sql);
    query.Open();
    return query.Fields(0).AsString();
}

class SqlbenchWindow : public ::testing::Test {
protected:
    SqlbenchWindow()
    {
        previousSink_ = gui::SetErrorSink([this](const QString&, const QString& message) {
            errors.push_back(message.toStdString());
        });
    }
    ~SqlbenchWindow() override
    {
        form.reset();
        session.reset();
        FreeFirebird_Location();
        ktResetCommandLine();
        gui::SetErrorSink(previousSink_);
    }

    // Writes the alias file, then creates the session and the window as the program does.
    void Start(const std::string& aliasFile)
    {
        testsupport::writeFile(folder.file("Firebird_Aliases.ini"), aliasFile);
        ktSetCommandLine({"sqlbench", "/ini", folder.file("Firebird_Aliases.ini")});
        FreeFirebird_Location();
        session = std::make_unique<TChild_DataModule>(TSessionProgram::Sqlbench);
        form = std::make_unique<TForm1>(*session);
        form->show();
    }

    // Types the alias and the text and clicks "Run Query".
    void Run(const std::string& alias, const std::string& sql)
    {
        form->Database_ComboBox->setEditText(QString::fromStdString(alias));
        form->Input_Query_UIMemo->setPlainText(QString::fromStdString(sql));
        QTest::mouseClick(form->Run_Query_UIButton, Qt::LeftButton);
    }

    int GridRows() const { return form->DBGrid1->model()->rowCount(); }
    std::string Cell(int row, int column) const
    {
        return form->DBGrid1->model()->index(row, column).data().toString().toStdString();
    }

    TempFolder folder;
    std::unique_ptr<TChild_DataModule> session;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> errors;

private:
    gui::ErrorSink previousSink_;
};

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
