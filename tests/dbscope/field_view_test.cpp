// The field view over a table and a query on a fresh embedded database.
#include "DBRichEdit.h"

#include "widget_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using widgettest::Committed;
using widgettest::Connection;

class FieldView : public ::testing::Test {
protected:
    FieldView()
    {
        // The source is set while the table is still closed; the tests open it later and the view
        // has to follow.
        view.SetDataSource(&connection.TableSource);
        view.show();
    }
    std::string Shown() const { return view.toPlainText().toStdString(); }
    // Replaces the text as a user does.
    void Type(const QString& text)
    {
        view.setFocus();
        view.selectAll();
        // keyClicks sends nothing for an empty text, so the selected text is deleted with a key.
        if (text.isEmpty())
            QTest::keyClick(&view, Qt::Key_Delete);
        else
            QTest::keyClicks(&view, text);
    }

    testsupport::TestDatabase database{widgettest::PartsSchema};
    Connection connection{database.location()};
    // Declared last and so destroyed first, while the data source it points to still exists.
    gui::TDBRichEdit view;
};

TEST_F(FieldView, ShowsTheBoundFieldOfTheCurrentRow)
{
    connection.OpenTable("PARTS");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(view.isReadOnly()) << "no field bound";

    view.SetDataField("NAME");
    EXPECT_EQ(Shown(), "bolt");
    connection.Table.Next();
    EXPECT_EQ(Shown(), "nut");
    view.SetDataField("qty"); // names match without regard to case
    // The view is on the nut row, whose QTY is NULL; that shows as no text, the same as an empty
    // string would.
    EXPECT_EQ(Shown(), "") << "NULL";
    connection.Table.Last();
    EXPECT_EQ(Shown(), "30");

    view.SetDataField("NO_SUCH_FIELD");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(view.isReadOnly());
    view.SetDataField("NAME");
    connection.Table.Close();
    EXPECT_EQ(Shown(), "");
}

TEST_F(FieldView, IsReadOnlyOverAQuery)
{
    view.SetDataSource(&connection.QuerySource);
    // Bound before the query is open, so the field can be found only once the rows arrive.
    view.SetDataField("NAME");
    connection.OpenQuery("select * from PARTS order by ID");
    EXPECT_EQ(Shown(), "bolt");
    EXPECT_TRUE(view.isReadOnly());
    // Typing into a read-only view must not even start an edit.
    Type("screw");
    EXPECT_EQ(connection.Query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(connection.Query.FieldByName("NAME").AsString(), "bolt");
}

TEST_F(FieldView, TypingEditsTheFieldAndPostStoresIt)
{
    connection.OpenTable("PARTS");
    view.SetDataField("NAME");
    EXPECT_FALSE(view.isReadOnly());
    Type("screw");
    EXPECT_EQ(connection.Table.State(), TDataSetState::dsEdit);
    EXPECT_EQ(connection.Table.FieldByName("NAME").AsString(), "screw");
    EXPECT_EQ(Shown(), "screw");

    connection.Table.Next(); // moving on posts the edit
    EXPECT_EQ(Shown(), "nut");
    // Moving on posts inside the connection's transaction; Committed sees the row only after this
    // commit.
    connection.Transaction.Commit();
    EXPECT_EQ(Committed(database.location(), "select NAME from PARTS where ID = 1"),
              std::vector<std::string>{"screw"});
}

TEST_F(FieldView, CancelShowsTheOldValueAgain)
{
    connection.OpenTable("PARTS");
    view.SetDataField("NAME");
    Type("screw");
    connection.Table.Cancel();
    EXPECT_EQ(Shown(), "bolt");
    EXPECT_EQ(connection.Table.State(), TDataSetState::dsBrowse);
}

TEST_F(FieldView, AnEmptiedNumberBecomesNullAndAnEmptiedTextStaysText)
{
    connection.OpenTable("PARTS");
    view.SetDataField("QTY");
    Type("");
    // The binding changes in the middle of the edit, so one Post stores both emptied fields.
    view.SetDataField("NAME");
    Type("");
    connection.Table.Post();
    connection.Transaction.Commit();
    // coalesce turns NULL into -1, a value that shows as text.
    EXPECT_EQ(Committed(database.location(), "select coalesce(QTY, -1) from PARTS where ID = 1"),
              std::vector<std::string>{"-1"});
    // In SQL, joining with NULL gives NULL, so [] proves that NAME holds an empty text and not
    // NULL.
    EXPECT_EQ(Committed(database.location(), "select '[' || NAME || ']' from PARTS where ID = 1"),
              std::vector<std::string>{"[]"});
}

} // namespace
