// Sqlbench's results in tabs: one per select of a script, pinned ones kept
// by the next run, the values a procedure returned, and a result whose
// reading ended with its connection.
#include "sqlbench_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// SET TERM lets the procedure body contain semicolons. With the three parts of the schema, one
// call takes MAX(ID) + 1 = 4 as NEW_ID and then counts 4 rows; NUMERIC(9,2) makes that count
// appear as 4.00.
const std::string Schema = std::string(PartsSchema) +
                           "SET TERM ^;\n"
                           "CREATE PROCEDURE ADD_PART (NAME VARCHAR(20)) RETURNS (NEW_ID INTEGER, TOTAL NUMERIC(9,2)) AS\n"
                           "BEGIN\n"
                           "  SELECT MAX(ID) + 1 FROM PARTS INTO NEW_ID;\n"
                           "  INSERT INTO PARTS VALUES (:NEW_ID, :NAME, NULL);\n"
                           "  SELECT COUNT(*) FROM PARTS INTO TOTAL;\n"
                           "END^\n"
                           "SET TERM ;^\n";

class SqlbenchTabs : public SqlbenchWindow {
protected:
    QString Status() const { return form->statusBar()->currentMessage(); }
    TResultTabs& Tabs() const { return *form->Results; }
    // Titles come in tab order, so comparing the whole list checks the number of tabs and their
    // order as well as the texts.
    std::vector<std::string> TabTitles() const
    {
        std::vector<std::string> titles;
        for (int index = 0; index < Tabs().count(); ++index)
            titles.push_back(Tabs().tabText(index).toStdString());
        return titles;
    }
    // Qt returns null for a tab without a button on that side, so a test should check the result
    // before using it.
    QWidget* PinButton(int index) const { return Tabs().tabBar()->tabButton(index, QTabBar::RightSide); }
    // Clicks the middle of the tab as a user would, instead of setting the index, so the window's
    // own reaction to a tab change is tested too.
    void ShowTab(int index) { QTest::mouseClick(Tabs().tabBar(), Qt::LeftButton, {}, Tabs().tabBar()->tabRect(index).center()); }
};

TEST(SqlbenchResultTitle, TheStatementsNumberAndItsFirstWords)
{
    // A title keeps at most four words, with comments dropped and runs of white space made one
    // blank. Words that would make it too long are left out whole: the long procedure name goes,
    // leaving "execute procedure". A single overlong word is cut after 40 characters. The ellipsis
    // appears when something was left out.
    const struct {
        int number;
        const char* statement;
        const char* title;
    } cases[] = {
        {1, "select 1 from RDB$DATABASE", "1: select 1 from RDB$DATABASE"},
        {3, "select NAME, NOTE\r\n  from PARTS order by ID", "3: select NAME, NOTE from…"},
        {4, "-- the count\n/* of parts */ select count(*)\tfrom PARTS", "4: select count(*) from PARTS"},
        {2, "execute procedure ADD_PART_WITH_A_VERY_LONG_NAME_INDEED 'x'", "2: execute procedure…"},
        {5, "SELECT_WHAT_A_VERY_LONG_WORD_THAT_DOES_NOT_END", "5: SELECT_WHAT_A_VERY_LONG_WORD_THAT_DOES_N…"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultTitle(c.number, c.statement).toStdString(), c.title) << c.statement;
}

TEST_F(SqlbenchTabs, EachSelectOfAScriptKeepsItsResultInATabOfItsOwn)
{
    TestDatabase db(Schema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // The update yields no rows and so gets no tab, but it still counts in the numbering: the
    // titles carry 1, 3 and 4.
    Type("Stock", "select * from PARTS order by ID;\n"
                  "update PARTS set NOTE = 'x' where ID = 1;\n"
                  "select NAME from PARTS where ID > 1 order by ID;\n"
                  "-- how many\nselect count(*) as HOW_MANY from PARTS;");
    Click(form->Run_Script_UIButton);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Status().startsWith("4 statements ran, 1 row changed")) << Status().toStdString();
    EXPECT_EQ(TabTitles(), (std::vector<std::string>{"1: select * from PARTS…", "3: select NAME from PARTS…",
                                                     "4: select count(*) as HOW_MANY…"}));
    EXPECT_EQ(Tabs().currentIndex(), 2) << "the last result is shown";
    EXPECT_EQ(Cell(0, 0), "3");

    // For each tab: its row count, and a column with the value expected there in the last row. The
    // selects with several rows are ordered by ID, so that row is fixed.
    const struct {
        int rows;
        int column;
        const char* lastCell;
    } shown[] = {{3, 2, "zinc"}, {2, 0, "washer"}, {1, 0, "3"}};
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        ShowTab(index);
        ASSERT_EQ(Tabs().currentIndex(), index);
        // DBGrid1 follows the tab shown, which is why Cell and GridRows below read the current
        // tab.
        EXPECT_EQ(form->DBGrid1, Tabs().CurrentGrid());
        ASSERT_EQ(GridRows(), shown[index].rows);
        EXPECT_EQ(Cell(shown[index].rows - 1, shown[index].column), shown[index].lastCell);
        // The two blanks end the count in the status text, so a singular "1 row" cannot pass for a
        // plural.
        const QString rows = shown[index].rows == 1 ? "1 row  " : QString::number(shown[index].rows) + " rows  ";
        EXPECT_TRUE(Status().startsWith(rows)) << Status().toStdString();
    }
    ShowTab(0);
    EXPECT_EQ(Cell(0, 2), gui::TDBGridModel::NullText().toStdString()) << "read before the update ran";
    // Row 1, column 1 counted from zero is the NAME of the second part, "nut". visualRect gives
    // viewport coordinates, so the click is sent to the viewport and not to the grid.
    const QRect cell = form->DBGrid1->visualRect(form->DBGrid1->model()->index(1, 1));
    QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "nut");
}

TEST_F(SqlbenchTabs, APinnedResultSurvivesTheNextRunsUntilItIsUnpinned)
{
    TestDatabase db(Schema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    // Before any run there is one placeholder tab, whose grid is bound to the session's own data
    // source.
    ASSERT_EQ(TabTitles(), std::vector<std::string>{"Result"});
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Query_DataSource.get());

    Run("Stock", "select * from PARTS");
    Run("Stock", "select NAME from PARTS");
    EXPECT_EQ(TabTitles(), std::vector<std::string>{"1: select NAME from PARTS"}) << "an unpinned result is replaced";
    ASSERT_NE(PinButton(0), nullptr);
    // From here the next runs must leave this tab alone.
    QTest::mouseClick(PinButton(0), Qt::LeftButton);
    EXPECT_TRUE(Tabs().Pinned(0));
    EXPECT_EQ(qobject_cast<QToolButton*>(PinButton(0))->text(), "Pinned");

    Run("Stock", "select ID from PARTS where ID = 2");
    Run("Stock", "select ID, NOTE from PARTS where ID = 3");
    // The second of the two runs replaced the first one's tab and not the pinned one. Both titles
    // begin with 1 because the number is the statement's place within its run.
    EXPECT_EQ(TabTitles(), (std::vector<std::string>{"1: select NAME from PARTS", "1: select ID, NOTE from…"}));
    EXPECT_EQ(Cell(0, 1), "zinc");
    // A delete has no rows to show, so the unpinned tab disappears and the pinned one is what the
    // grid checks now read. Its three rows remain although the table is empty.
    Run("Stock", "delete from PARTS");
    EXPECT_TRUE(Status().startsWith("Statement executed and committed, 3 rows changed")) << Status().toStdString();
    ASSERT_EQ(TabTitles(), std::vector<std::string>{"1: select NAME from PARTS"});
    EXPECT_EQ(GridRows(), 3) << "the rows as they were read";
    EXPECT_EQ(Cell(2, 0), "washer");

    // The same button takes the pin off again, after which the next run replaces the tab like any
    // other.
    QTest::mouseClick(PinButton(0), Qt::LeftButton);
    EXPECT_FALSE(Tabs().Pinned(0));
    Run("Stock", "select count(*) from PARTS");
    EXPECT_EQ(TabTitles(), std::vector<std::string>{"1: select count(*) from PARTS"});
    EXPECT_EQ(Cell(0, 0), "0");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SqlbenchTabs, ExecuteProcedureShowsItsOutputParametersAsAOneRowResult)
{
    TestDatabase db(Schema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\n");
    Run("Stock", "execute procedure ADD_PART 'gear'");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Status().startsWith("Statement executed and committed")) << Status().toStdString();
    EXPECT_EQ(TabTitles(), std::vector<std::string>{"1: execute procedure ADD_PART 'gear'"});
    ASSERT_EQ(GridRows(), 1);
    EXPECT_EQ(form->DBGrid1->ColumnFieldName(0), "NEW_ID");
    EXPECT_EQ(Cell(0, 0), "4");
    EXPECT_EQ(Cell(0, 1), "4.00");
    // A second connection sees only committed data, so this confirms the commit that the status
    // line claims.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select NAME from PARTS where ID = 4"), "gear");

    // Replaces the file dialog with a fixed answer, so a missing file name cannot be the reason
    // that nothing is exported.
    form->ChooseExportFile = [&] { return QString::fromStdString(folder.file("out.csv")); };
    Click(form->Export_UIButton);
    EXPECT_EQ(Status(), "Only the rows of a select can be exported") << "an export would run the procedure again";
    // Still 4 rows: the refused export did not call the procedure again, which would have added a
    // fifth.
    EXPECT_EQ(ReadFromSecondConnection(db.location(), "select count(*) from PARTS"), "4");

    Type("Stock", "execute procedure ADD_PART 'cog';\nselect count(*) from PARTS;\nexecute procedure ADD_PART 'pin';");
    Click(form->Run_Script_UIButton);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(TabTitles(), (std::vector<std::string>{"1: execute procedure ADD_PART 'cog'",
                                                     "2: select count(*) from PARTS",
                                                     "3: execute procedure ADD_PART 'pin'"}));
    // The last tab is shown. The script's first call took ID 5 for the cog, so the pin's call
    // returns 6.
    EXPECT_EQ(Cell(0, 0), "6");
}

TEST_F(SqlbenchTabs, AResultWhoseReadingEndedKeepsItsRowsAndSaysTheRestWasNotRead)
{
    TestDatabase db(Schema);
    TestDatabase other(PartsSchema);
    Start("[Databases]\r\nStock = " + db.location() + "\r\nOther = " + other.location() + "\r\n");
    // The cross join gives far more rows than needed and "first" caps them at 1500. Reading pauses
    // after 1,000, which leaves 500 unread on the open connection.
    Run("Stock", "select first 1500 a.RDB$TYPE from RDB$TYPES a cross join RDB$TYPES b");
    EXPECT_TRUE(Status().startsWith("1,000 rows read, more to come")) << Status().toStdString();
    // Without the pin, the run on the other database would replace this tab.
    QTest::mouseClick(PinButton(0), Qt::LeftButton);

    Run("Other", "select count(*) from PARTS"); // closes the first database's connection
    ASSERT_EQ(Tabs().count(), 2);
    ShowTab(0);
    EXPECT_TRUE(Status().startsWith("1,000 rows read, the rest was not read")) << Status().toStdString();
    form->DBGrid1->setFocus();
    // Ctrl+End goes to the last row, which would call for the remaining rows if the result could
    // still be read.
    QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(form->Running()) << "nothing more to read";
    form->DBGrid1->scrollToBottom();
    // Neither the key nor scrolling to the bottom added or lost a row.
    EXPECT_EQ(GridRows(), 1000);
    form->ChooseExportFile = [&] { return QString::fromStdString(folder.file("out.csv")); };
    Click(form->Export_UIButton);
    // Exporting needs the statement's own database, but the session is now connected to the other
    // one. The refusal is a status message and not an error.
    EXPECT_EQ(Status(), "This result was read from another database: run it again to export it");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
