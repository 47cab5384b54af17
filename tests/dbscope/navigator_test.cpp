// The navigator over a table and a query on a fresh embedded database.
#include "DBNavigator.h"

#include "ktScriptedDialogs.h"
#include "widget_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using gui::TNavigateBtn;
using widgettest::Committed;
using widgettest::Connection;

// Indexed by the value of TNavigateBtn, so the order and the number of names must match the
// enumeration and ButtonCount.
const char* const ButtonNames[] = {"First", "Prior", "Next",  "Last",   "Insert",
                                   "Delete", "Edit",  "Post", "Cancel", "Refresh"};

// Gives each test a new database and a navigator attached to the table's data source, with no data
// set opened yet. Tests press real buttons and then look at the data set, the recorded clicks or
// the committed rows.
class Navigator : public ::testing::Test {
protected:
    Navigator()
    {
        navigator.SetDataSource(&connection.TableSource);
        QObject::connect(&navigator, &gui::TDBNavigator::Click, [this](TNavigateBtn button) { clicks.push_back(button); });
    }

    // The enabled buttons by name, in button order.
    std::string Enabled() const
    {
        // One space between names and none at the ends, so the result compares with a plain
        // literal; it is empty when no button is enabled.
        std::string names;
        for (int index = 0; index < gui::TDBNavigator::ButtonCount; ++index)
            if (navigator.Button(static_cast<TNavigateBtn>(index))->isEnabled())
                names += (names.empty() ? "" : " ") + std::string(ButtonNames[index]);
        return names;
    }
    // Presses the button as a user does.
    void Press(TNavigateBtn button) { QTest::mouseClick(navigator.Button(button), Qt::LeftButton); }

    // The order of these members matters: the connection needs the database's location, and on
    // destruction the navigator goes before the connection whose source it uses, and the
    // connection before the database.
    testsupport::TestDatabase database{widgettest::PartsSchema};
    Connection connection{database.location()};
    gui::TDBNavigator navigator;
    std::vector<TNavigateBtn> clicks; // as reported by the navigator
};

TEST_F(Navigator, EnablesTheButtonsByTheDataSetsState)
{
    struct Case {
        const char* situation;
        std::function<void()> arrange;
        const char* enabled;
    };
    // PARTS has three rows. Row 0 leaves out First and Prior, the last row leaves out Next and
    // Last, and one Next() from the start reaches a row with both pairs. Editing swaps Edit and
    // Refresh for Post and Cancel.
    const Case cases[] = {
        {"closed table", [] {}, ""},
        {"table on its first row", [this] { connection.OpenTable("PARTS"); },
         "Next Last Insert Delete Edit Refresh"},
        {"table on a middle row",
         [this] {
             connection.OpenTable("PARTS");
             connection.Table.Next();
         },
         "First Prior Next Last Insert Delete Edit Refresh"},
        {"table on its last row",
         [this] {
             connection.OpenTable("PARTS");
             connection.Table.Last();
         },
         "First Prior Insert Delete Edit Refresh"},
        {"table being edited",
         [this] {
             connection.OpenTable("PARTS");
             connection.Table.Edit();
         },
         "Next Last Insert Delete Post Cancel"},
        {"empty table", [this] { connection.OpenTable("EMPTY_ONE"); }, "Insert Edit Refresh"},
        {"read-only query",
         [this] {
             navigator.SetDataSource(&connection.QuerySource);
             connection.OpenQuery("select * from PARTS order by ID");
         },
         "Next Last Refresh"},
        {"no data source", [this] { navigator.SetDataSource(nullptr); }, ""},
    };
    for (const Case& c : cases) {
        // The cases share one connection and one navigator, so each starts from closed data sets
        // and the table's source. Without this the query case would leave the navigator on the
        // wrong source for whatever follows it.
        connection.Table.Close();
        connection.Query.Close();
        navigator.SetDataSource(&connection.TableSource);
        c.arrange();
        EXPECT_EQ(Enabled(), c.enabled) << c.situation;
    }
}

TEST_F(Navigator, MovesThroughTheRowsAndReportsEachPress)
{
    connection.OpenTable("PARTS");
    const struct {
        TNavigateBtn button;
        int row;
    } steps[] = {{TNavigateBtn::nbNext, 1}, {TNavigateBtn::nbLast, 2}, {TNavigateBtn::nbPrior, 1},
                 {TNavigateBtn::nbFirst, 0}};
    // Rows count from 0, and the table opens on row 0: Next goes to 1, Last to 2, Prior back to 1,
    // First to 0. The size check after the loop makes sure that no press was reported twice.
    for (const auto& step : steps) {
        Press(step.button);
        EXPECT_EQ(connection.Table.CurrentRow(), step.row);
        ASSERT_FALSE(clicks.empty());
        EXPECT_EQ(clicks.back(), step.button);
    }
    EXPECT_EQ(clicks.size(), std::size(steps));
}

TEST_F(Navigator, EditPostAndCancelChangeTheRowOnlyWhenPosted)
{
    connection.OpenTable("PARTS");
    Press(TNavigateBtn::nbEdit);
    // Changes only the row being edited; Cancel drops it, so the field reads "bolt" again.
    connection.Table.FieldByName("NAME").SetAsString("screw");
    Press(TNavigateBtn::nbCancel);
    EXPECT_EQ(connection.Table.FieldByName("NAME").AsString(), "bolt");

    Press(TNavigateBtn::nbEdit);
    connection.Table.FieldByName("NAME").SetAsString("screw");
    Press(TNavigateBtn::nbPost);
    EXPECT_EQ(connection.Table.State(), TDataSetState::dsBrowse);
    // Post alone leaves the change inside the transaction. Committed() gets just the database's
    // location, not this connection, so the commit has to come first.
    connection.Transaction.Commit();
    EXPECT_EQ(Committed(database.location(), "select NAME from PARTS where ID = 1"),
              std::vector<std::string>{"screw"});
}

TEST_F(Navigator, InsertsARow)
{
    connection.OpenTable("PARTS");
    Press(TNavigateBtn::nbInsert);
    // Without the insert state the values below would not go into a new row. The key 4 is free, as
    // the rows of PARTS have the keys 1 to 3.
    ASSERT_EQ(connection.Table.State(), TDataSetState::dsInsert);
    connection.Table.FieldByName("ID").SetAsInteger(4);
    connection.Table.FieldByName("NAME").SetAsString("rivet");
    Press(TNavigateBtn::nbPost);
    connection.Transaction.Commit();
    EXPECT_EQ(Committed(database.location(), "select NAME from PARTS where ID = 4"),
              std::vector<std::string>{"rivet"});
}

TEST_F(Navigator, DeletesOnlyWhenTheUserConfirms)
{
    TktScriptedDialogs dialogs;
    // Declared after the dialogs it refers to, so it ends before they are destroyed.
    TktDialogsScope scope(dialogs);
    connection.OpenTable("PARTS");
    // Each answer is queued before the press that asks for it. Cancel leaves the three rows, OK
    // brings them down to two.
    dialogs.QueueAnswer(TktModalResult::Cancel);
    Press(TNavigateBtn::nbDelete);
    EXPECT_EQ(connection.Table.RecordCount(), 3);

    dialogs.QueueAnswer(TktModalResult::OK);
    Press(TNavigateBtn::nbDelete);
    EXPECT_EQ(connection.Table.RecordCount(), 2);
    // Both presses asked, the refused one too; the ASSERT also guards the indexing below.
    ASSERT_EQ(dialogs.Calls.size(), 2u);
    EXPECT_EQ(dialogs.Calls[0].Text, "Delete record?");
    EXPECT_EQ(dialogs.Calls[0].Buttons, TktMsgButtons::OKCancel);

    // The table stood on its first row, key 1, so the keys 2 and 3 remain.
    connection.Transaction.Commit();
    EXPECT_EQ(Committed(database.location(), "select ID from PARTS order by ID"),
              (std::vector<std::string>{"2", "3"}));
}

TEST_F(Navigator, RefreshReadsTheTableAgainAndKeepsTheRow)
{
    connection.OpenTable("PARTS");
    connection.Table.Next();
    // The row comes in through the query, beside the open table, and is not committed; the refresh
    // has to find it, making 3 + 1 = 4. What is checked afterwards is the position, still 1, not
    // which record lies there.
    connection.Query.SetSQL("insert into PARTS values (0, 'pin', 1)");
    connection.Query.ExecSQL();
    Press(TNavigateBtn::nbRefresh);
    EXPECT_EQ(connection.Table.RecordCount(), 4);
    EXPECT_EQ(connection.Table.CurrentRow(), 1);
}

TEST_F(Navigator, AFailedActionGoesToTheErrorBoxAndIsNotReported)
{
    widgettest::ErrorBoxCatcher errorBox;
    connection.OpenTable("PARTS");
    Press(TNavigateBtn::nbEdit);
    connection.Table.FieldByName("ID").SetAsInteger(2); // the key of another row
    // The duplicate key makes the post fail. The error ends up in the error box instead of leaving
    // the mouse click, and the data set stays in its edit state, so Post and Cancel remain
    // enabled. Only the Edit press is in the list, because a press is reported when its action
    // succeeds.
    Press(TNavigateBtn::nbPost);
    ASSERT_EQ(errorBox.Messages.size(), 1u);
    EXPECT_NE(errorBox.Messages[0].find("violation of PRIMARY or UNIQUE KEY"), std::string::npos)
        << errorBox.Messages[0];
    EXPECT_EQ(connection.Table.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Enabled(), "Next Last Insert Delete Post Cancel");
    EXPECT_EQ(clicks, std::vector<TNavigateBtn>{TNavigateBtn::nbEdit});
    // Called directly, BtnClick() lets the exception out; only a press of the button turns it into
    // a message.
    EXPECT_THROW(navigator.BtnClick(TNavigateBtn::nbPost), std::exception);
}

} // namespace
