// Dbscope's field view: once bound to a column by a click, it shows that
// column of the highlighted row after every move.
#include "window_fixture.h"

#include <functional>

namespace {

using windowtest::DbscopeWindow;

class FieldFollow : public DbscopeWindow {
protected:
    void ClickNavigator(gui::TNavigateBtn button)
    {
        QTest::mouseClick(form->DBNavigator1->Button(button), Qt::LeftButton);
    }
    // The bound column's text in the grid's highlighted row.
    std::string Highlighted(int column) const
    {
        // Only the row comes from the grid's current cell. The column is the caller's, because a
        // move such as key Right changes the current column while the field view stays on the one
        // that was clicked.
        const QModelIndex current = form->DBGrid1->currentIndex();
        return form->DBGrid1->model()->index(current.row(), column).data().toString().toStdString();
    }
};

TEST_F(FieldFollow, ShowsTheBoundColumnOfTheHighlightedRowAfterEveryMove)
{
    // The rows run from n0 to n2999, a long table for the moves that go past the rows read so far.
    // SET TERM lets the block hold semicolons of its own.
    testsupport::TestDatabase bulk("CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10));"
                                   "SET TERM ^ ;"
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN"
                                   "  WHILE (I < 3000) DO BEGIN INSERT INTO BIG VALUES (:I, 'n' || :I); I = I + 1; END "
                                   "END^"
                                   "SET TERM ; ^"
                                   "COMMIT;");
    Start({}, "bulk = " + bulk.location() + "\r\n");
    SelectTable("bulk", "BIG");
    const struct {
        const char* move; // each move starts where the one before it ended
        std::function<void()> act;
    } moves[] = {
        {"Next", [this] { ClickNavigator(gui::TNavigateBtn::nbNext); }},
        {"Last", [this] { ClickNavigator(gui::TNavigateBtn::nbLast); }},
        {"Prior", [this] { ClickNavigator(gui::TNavigateBtn::nbPrior); }},
        {"First", [this] { ClickNavigator(gui::TNavigateBtn::nbFirst); }},
        {"key Down", [this] { QTest::keyClick(form->DBGrid1, Qt::Key_Down); }},
        {"key Right", [this] { QTest::keyClick(form->DBGrid1, Qt::Key_Right); }},
        {"key PageDown", [this] { QTest::keyClick(form->DBGrid1, Qt::Key_PageDown); }},
        {"key End", [this] { QTest::keyClick(form->DBGrid1, Qt::Key_End, Qt::ControlModifier); }},
        {"Refresh", [this] { ClickNavigator(gui::TNavigateBtn::nbRefresh); }},
        {"First again", [this] { ClickNavigator(gui::TNavigateBtn::nbFirst); }},
        {"Refresh on the first row", [this] { ClickNavigator(gui::TNavigateBtn::nbRefresh); }},
        {"Edit and Post", [this] {
             ClickNavigator(gui::TNavigateBtn::nbEdit);
             ClickNavigator(gui::TNavigateBtn::nbPost);
         }},
        {"typed into and Posted", [this] {
             ClickNavigator(gui::TNavigateBtn::nbNext);
             // In query mode the box is off and the field view takes no typing, so only the second
             // pass stores a text here.
             if (form->Allow_Edits_CheckBox->isChecked())
                 TypeInFieldView("typed");
             ClickNavigator(gui::TNavigateBtn::nbPost);
         }},
        {"Next after typing", [this] { ClickNavigator(gui::TNavigateBtn::nbNext); }},
        {"Insert and Cancel", [this] {
             ClickNavigator(gui::TNavigateBtn::nbInsert);
             ClickNavigator(gui::TNavigateBtn::nbCancel);
         }},
        {"Next after Post", [this] { ClickNavigator(gui::TNavigateBtn::nbNext); }},
        {"scrolled down", [this] {
             // Scrolling moves the view and not the current row, so the field view must keep its
             // text.
             form->DBGrid1->scrollToBottom();
             QCoreApplication::processEvents();
         }},
        {"scrolled to the end and clicked", [this] {
             form->DBGrid1->scrollToBottom();
             QCoreApplication::processEvents();
             // rowCount() is taken after the events have run, so it counts rows that the scrolling
             // has fetched.
             const QModelIndex last = form->DBGrid1->model()->index(form->DBGrid1->model()->rowCount() - 1, 1);
             QTest::mouseClick(form->DBGrid1->viewport(), Qt::LeftButton, {}, form->DBGrid1->visualRect(last).center());
         }},
        {"Next past the rows read so far", [this] { ClickNavigator(gui::TNavigateBtn::nbNext); }},
        {"key Down past the rows read so far", [this] {
             ClickNavigator(gui::TNavigateBtn::nbLast);
             ClickNavigator(gui::TNavigateBtn::nbRefresh);
             QTest::keyClick(form->DBGrid1, Qt::Key_Down);
         }},
        {"sort by a title", [this] { ClickTitle(1); }},
        {"Next after sorting", [this] { ClickNavigator(gui::TNavigateBtn::nbNext); }},
    };
    // The two strings are labels only. The mode itself is changed by the click on Allow Edits at
    // the end of the pass, so the first pass runs with it off and the second with it on.
    for (const char* mode : {"query mode", "table mode"}) {
        SCOPED_TRACE(mode);
        // IDs begin at 0, so grid row 1 holds n1; the click on column 1 binds the view to NAME.
        ClickCell(1, 1);
        ASSERT_EQ(form->DBRichEdit1->toPlainText().toStdString(), "n1");
        for (const auto& m : moves) {
            SCOPED_TRACE(m.move);
            m.act();
            // Lets queued updates reach the view before its text is read.
            QCoreApplication::processEvents();
            const std::string shown = form->DBRichEdit1->toPlainText().toStdString();
            // Two empty texts would compare equal, so emptiness is ruled out before the view is
            // held against the grid and then against the dataset.
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(shown, Highlighted(1));
            EXPECT_EQ(shown, form->DBGrid1->DataSource()->DataSet()->FieldByName("NAME").DisplayText());
        }
        // Opens the table in the other mode, which must unbind the view; this is why the next pass
        // begins with a click on a cell.
        form->Allow_Edits_CheckBox->click();
        EXPECT_EQ(form->DBRichEdit1->toPlainText(), "") << "opening a table unbinds it";
    }
    EXPECT_TRUE(errorBox.Messages.empty());
}

} // namespace
