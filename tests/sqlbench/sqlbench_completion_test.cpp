// Completion in Sqlbench's editor, typed with real key clicks, against a
// fresh embedded database.
#include "sqlbench_fixture.h"

#include <QListView>

namespace {

using namespace sqlbenchtest;
using testsupport::TestDatabase;

// Types into the editor and compares the names offered with those of a fresh database. StartOn
// opens the window, empties the editor and waits until the names have been read, since a list
// asked for earlier could lack them. SetText then places the cursor inside a prepared statement,
// and real key clicks open, narrow and accept the list.
class SqlbenchCompletion : public SqlbenchWindow {
protected:
    void StartOn(const TestDatabase& db)
    {
        Start("[Databases]\r\nStock = " + db.location() + "\r\n");
        editor()->setPlainText(QString());
        editor()->setFocus();
        WaitForNames();
    }
    void WaitForNames()
    {
        // The names arrive while the event loop runs, so the wait goes through qWait in 5 ms
        // steps, giving up after about 60 seconds.
        for (int waited = 0; form->Completion->Names().Reading() && waited < 60000; waited += 5)
            QTest::qWait(5);
        ASSERT_FALSE(form->Completion->Names().Reading()) << "the names were not read";
    }
    // The editor's text with the cursor after `before`.
    void SetText(const QString& before, const QString& after = {})
    {
        editor()->setPlainText(before + after);
        // Replacing the text puts the cursor at the start. With "select " as the first part it has
        // to move to position 7, just before " from PARTS t".
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(static_cast<int>(before.size()));
        editor()->setTextCursor(cursor);
    }
    gui::TMemo* editor() const { return form->Input_Query_UIMemo; }
    QStringList Offered() const { return form->Completion->Offered(); }
};

TEST_F(SqlbenchCompletion, TableNameOfferedWhileTypingAndPutInPlaceByReturn)
{
    TestDatabase db(PartsSchema);
    StartOn(db);
    QTest::keyClicks(editor(), "select * from pa");
    ASSERT_FALSE(Offered().isEmpty());
    EXPECT_EQ(Offered().front(), "PARTS");
    EXPECT_TRUE(Offered().contains("pad")) << Offered().join(' ').toStdString(); // keywords after the names
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(editor()->toPlainText(), "select * from PARTS");
    EXPECT_FALSE(form->Completion->Popup()->isVisible());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SqlbenchCompletion, ColumnsAfterATableAliasAndItsDot)
{
    TestDatabase db(PartsSchema);
    StartOn(db);
    SetText("select ", " from PARTS t");
    QTest::keyClicks(editor(), "t.");
    EXPECT_EQ(Offered(), (QStringList{"ID", "NAME", "NOTE"}));
    QTest::keyClicks(editor(), "n");
    EXPECT_EQ(Offered(), (QStringList{"NAME", "NOTE"}));
    // NAME is the current entry, so one Down reaches NOTE. Tab then replaces the typed "n" instead
    // of adding to it.
    QTest::keyClick(editor(), Qt::Key_Down);
    QTest::keyClick(editor(), Qt::Key_Tab);
    EXPECT_EQ(editor()->toPlainText(), "select t.NOTE from PARTS t");
    // Escape closes the list; Ctrl+Space opens it again on the word at the cursor.
    QTest::keyClicks(editor(), ", t.");
    ASSERT_FALSE(Offered().isEmpty());
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_TRUE(Offered().isEmpty());
    QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Offered(), (QStringList{"ID", "NAME", "NOTE"}));
}

TEST_F(SqlbenchCompletion, NamesAreReadAgainAfterDdlRan)
{
    TestDatabase db(PartsSchema);
    StartOn(db);
    QTest::keyClicks(editor(), "select * from GA");
    // Shows that the name is unknown before the DDL, so finding it later proves a second reading.
    EXPECT_FALSE(Offered().contains("GADGETS"));
    Run("Stock", "create table GADGETS (ID integer)");
    ASSERT_TRUE(errors.empty()) << errors.front();
    WaitForNames();
    SetText("select * from ");
    QTest::keyClicks(editor(), "GA");
    EXPECT_EQ(Offered(), (QStringList{"GADGETS"}));
}

} // namespace
