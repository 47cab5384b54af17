// Dbscope's window: the tree, the two modes, sorting, editing and the clipboard commands.
#include "window_fixture.h"

#include "IBQuery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using windowtest::DbscopeWindow;
using widgettest::Committed;

// Drives the window as a user would and checks what the widgets, the session and the database hold
// afterwards. Most tests follow one path: Start, select an alias or table in the tree, act by
// mouse or key, then compare. Browsing runs a read-only query; "Allow Edits" switches the grid to
// an editable table, and several tests repeat their steps in both modes. Stored data is read
// through a second connection, which sees only what was committed. Blue is the title colour of an
// ascending sort.
const QColor Blue(0, 0, 255);
// Title colour of a descending sort.
const QColor Green(0, 128, 0);

// Takes a copy, so the caller's list stays as it was. The order is by bytes, which suits the plain
// lower-case texts and single digits used here.
std::vector<std::string> Sorted(std::vector<std::string> texts, bool descending)
{
    std::sort(texts.begin(), texts.end());
    if (descending)
        std::reverse(texts.begin(), texts.end());
    return texts;
}

TEST_F(DbscopeWindow, ShowsTheRootAndTheAliasesInFileOrderWithTheDataPageHidden)
{
    Start();
    EXPECT_EQ(form->windowTitle(), "View Firebird Tables");
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "Qel");
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(Captions(Root()), (std::vector<std::string>{"stock", "sales"}));
    for (const char* alias : {"stock", "sales"}) {
        // The expand button must show although the alias has no children yet, because the tables
        // are read only on selection.
        EXPECT_EQ(Alias(alias)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << alias;
        EXPECT_EQ(Alias(alias)->childCount(), 0) << alias;
        EXPECT_FALSE(Alias(alias)->isExpanded()) << alias;
    }
    EXPECT_FALSE(DataPageShown());
    EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->TabSheet2)));

    EXPECT_FALSE(form->Allow_Edits_CheckBox->isChecked());
    EXPECT_TRUE(form->Use_Widths_UICheckBox->isChecked());
    // The grid gets its data source with the first table selected.
    EXPECT_EQ(form->DBGrid1->DataSource(), nullptr);
    EXPECT_EQ(form->DBRichEdit1->font().family(), "Courier New");
    EXPECT_EQ(form->DBRichEdit1->font().pointSize(), 10);
    for (int index = 0; index < gui::TDBNavigator::ButtonCount; ++index)
        EXPECT_FALSE(form->DBNavigator1->Button(static_cast<gui::TNavigateBtn>(index))->toolTip().isEmpty());
    EXPECT_EQ(form->Copy1->text(), "Copy Node Value");
    EXPECT_EQ(form->PopupMenu_DatabasePath->text(), "Copy Database Path");
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, SelectingAnAliasConnectsAndListsItsTablesOnce)
{
    Start();
    SelectAlias("stock");
    EXPECT_EQ(session->DatabaseAlias(), "stock");
    EXPECT_TRUE(session->IBDatabase_Basic->Connected());
    // User tables in the server's order, then the views: no system table.
    EXPECT_EQ(Captions(Alias("stock")), (std::vector<std::string>{"COLOURS", "ODD\"NAME", "WARM_COLOURS"}));
    EXPECT_TRUE(Alias("stock")->isExpanded());
    EXPECT_FALSE(DataPageShown());

    // Adds a table behind the window's back, after the list for stock was read.
    widgettest::Connection other(stock.location());
    other.Query.SetSQL("create table LATER (X integer)");
    other.Query.ExecSQL();
    other.Transaction.Commit();
    SelectAlias("sales");
    EXPECT_EQ(Captions(Alias("sales")), std::vector<std::string>{"ORDERS"});
    // LATER is missing from the list even though it is committed: the nodes from the first
    // selection are kept.
    SelectAlias("stock");
    EXPECT_EQ(Captions(Alias("stock")), (std::vector<std::string>{"COLOURS", "ODD\"NAME", "WARM_COLOURS"}))
        << "read once";
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, AnAliasWhoseDatabaseCannotBeOpenedShowsNothingAndIsTriedAgain)
{
    // A database of its own, so moving its file does not disturb stock or sales.
    testsupport::TestDatabase later(windowtest::SalesSchema);
    const std::string away = later.path() + ".away";
    // Moved before the window starts, so the alias points to a file that is not there.
    std::filesystem::rename(later.path(), away);
    Start({}, "later = " + later.location() + "\r\n");

    SelectAlias("later");
    EXPECT_FALSE(session->IBDatabase_Basic->Connected());
    EXPECT_EQ(Alias("later")->childCount(), 0);
    // The button stays, so the user can try the alias again.
    EXPECT_EQ(Alias("later")->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    // The failure is reported in the status line only, with no error box and no dialog.
    EXPECT_TRUE(errorBox.Messages.empty());
    EXPECT_TRUE(dialogs.Calls.empty());
    // The status line at the bottom names the alias and gives the database's message.
    const QString status = form->StatusBar1->currentMessage();
    EXPECT_TRUE(status.startsWith("Alias \"later\" could not be opened: ")) << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromStdString(later.path() + ".away")) ||
                status.contains(QString::fromStdString(later.path())))
        << status.toStdString();
    EXPECT_GE(form->StatusBar1->y(), form->Splitter1->geometry().bottom());

    std::filesystem::rename(away, later.path());
    // Moves the selection away, so that choosing "later" again is a real change of node.
    SelectAlias("stock");
    EXPECT_EQ(form->StatusBar1->currentMessage(), "") << "cleared by a successful selection";
    SelectAlias("later");
    EXPECT_EQ(Captions(Alias("later")), std::vector<std::string>{"ORDERS"});
    EXPECT_EQ(form->StatusBar1->currentMessage(), "");
}

TEST_F(DbscopeWindow, ClickingTheExpandButtonOfAnUnselectedAliasSelectsItAndListsItsTables)
{
    Start();
    SelectAlias("stock");
    // In a Qt tree, a click on the expand button does not by itself change the current item, so
    // the window has to select the alias.
    ClickTree(OnButton(Alias("sales")));
    EXPECT_EQ(form->TreeView1->currentItem(), Alias("sales"));
    EXPECT_EQ(session->DatabaseAlias(), "sales");
    EXPECT_EQ(Captions(Alias("sales")), std::vector<std::string>{"ORDERS"});
    EXPECT_TRUE(Alias("sales")->isExpanded());
}

TEST_F(DbscopeWindow, SelectingATableShowsItsRowsOnTheDataPage)
{
    Start();
    SelectTable("stock", "COLOURS");
    EXPECT_TRUE(DataPageShown());
    EXPECT_EQ(form->CurrentTable, "COLOURS");
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Query_DataSource.get());
    // The name is quoted even when plain, so one rule serves odd names too.
    EXPECT_EQ(session->IBQuery_Basic->SQL(), "select * from \"COLOURS\"");
    EXPECT_EQ(ColumnTitles(), (std::vector<std::string>{"ID", "NAME", "SHADE"}));
    // The query has no order clause; these are the rows in the order they were inserted.
    EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"red", "blue", "green", "amber"}));

    SelectTable("sales", "ORDERS");
    EXPECT_EQ(session->DatabaseAlias(), "sales");
    EXPECT_EQ(ColumnTexts(1), std::vector<std::string>{"Ada"});
    // An alias node has no rows to show, so the data page goes away again.
    SelectAlias("stock");
    EXPECT_FALSE(DataPageShown());
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, ALargeTableShowsItsFirstRowsAndReadsMoreOnlyAsTheGridScrolls)
{
    // SET TERM changes the statement terminator, so the semicolons inside the block do not cut it
    // in pieces. The loop inserts 5000 rows, 0 to 4999.
    testsupport::TestDatabase bulk("CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY);"
                                   "SET TERM ^ ;"
                                   "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN"
                                   "  WHILE (I < 5000) DO BEGIN INSERT INTO BIG VALUES (:I); I = I + 1; END "
                                   "END^"
                                   "SET TERM ; ^"
                                   "COMMIT;");
    Start({}, "bulk = " + bulk.location() + "\r\n");
    SelectTable("bulk", "BIG");
    for (const char* mode : {"query mode", "table mode"}) {
        SCOPED_TRACE(mode);
        // Looked up in each pass, because the mode switch at the end of the first pass gives the
        // grid another data set.
        TDataSet& shown = *form->DBGrid1->DataSource()->DataSet();
        // Rows arrive in portions; the first one holds 1000.
        EXPECT_EQ(shown.RecordCount(), 1000);
        EXPECT_FALSE(shown.AllFetched());
        form->DBGrid1->scrollToBottom();
        // Lets work that the scrolling has queued run before the count is read.
        QCoreApplication::processEvents();
        EXPECT_GT(shown.RecordCount(), 1000);
        // Scrolling to the end of what is loaded must fetch more, but not the whole table.
        EXPECT_LT(shown.RecordCount(), 5000);
        // Ends the first pass by switching to table mode for the second.
        form->Allow_Edits_CheckBox->click();
    }
}

TEST_F(DbscopeWindow, TitleClicksInQueryModeAlternateTheDirectionAcrossColumns)
{
    Start();
    SelectTable("stock", "COLOURS");
    const std::vector<std::string> names = ColumnTexts(1);
    const struct {
        int column;
        bool descending;
        QColor color;
    } clicks[] = {{1, false, Blue}, {1, true, Green}, {1, false, Blue}, {2, true, Green}};
    for (const auto& click : clicks) {
        ClickTitle(click.column);
        // Compares the column with a sorted copy of itself, so equal values such as the two "cold"
        // rows cannot cause a false failure.
        EXPECT_EQ(ColumnTexts(click.column), Sorted(ColumnTexts(click.column), click.descending));
        EXPECT_EQ(form->DBGrid1->TitleColor(click.column), click.color);
        // The other column must have lost its colour; an invalid colour means none is set.
        EXPECT_FALSE(form->DBGrid1->TitleColor(click.column == 1 ? 2 : 1).isValid());
        // A title click also copies the field name to the clipboard.
        EXPECT_EQ(Clipboard(), form->DBGrid1->ColumnFieldName(click.column).toStdString());
    }
    EXPECT_EQ(ColumnTexts(2), (std::vector<std::string>{"warm", "warm", "cold", "cold"}));
    EXPECT_EQ(session->IBQuery_Basic->SQL(), "select * from \"COLOURS\" order by \"SHADE\" desc");
    ClickTitle(1);
    // The fifth click is ascending again. The direction is an empty text then, which leaves the
    // space after the name.
    EXPECT_EQ(session->IBQuery_Basic->SQL(), "select * from \"COLOURS\" order by \"NAME\" ");
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, TitleClicksInTableModeSortAscendingEachTime)
{
    Start();
    SelectTable("stock", "COLOURS");
    form->Allow_Edits_CheckBox->click();
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Table_DataSource.get());
    EXPECT_TRUE(session->IBTable1->Active());
    // Clicking column 1 twice shows that, unlike in query mode, a repeated click does not reverse
    // the order.
    for (int column : {1, 1, 2}) {
        ClickTitle(column);
        EXPECT_EQ(ColumnTexts(column), Sorted(ColumnTexts(column), false));
        EXPECT_EQ(form->DBGrid1->TitleColor(column), Blue);
        EXPECT_EQ(Clipboard(), form->DBGrid1->ColumnFieldName(column).toStdString());
    }
    // In table mode the order comes from the table's index fields, not from an SQL clause, and the
    // query's sort suffix stays empty.
    EXPECT_EQ(session->IBTable1->IndexFieldNames(), "SHADE");
    EXPECT_EQ(form->SortSuffix, "");
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, NamesHoldingADoubleQuoteWork)
{
    Start();
    SelectTable("stock", "ODD\"NAME");
    // The quote is doubled only inside the SQL; titles and clipboard carry the plain name.
    EXPECT_EQ(session->IBQuery_Basic->SQL(), "select * from \"ODD\"\"NAME\"");
    EXPECT_EQ(ColumnTitles(), (std::vector<std::string>{"A\"B", "C"}));
    ClickTitle(0);
    // The rows were inserted as 2, then 1, so this order comes from the sort.
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Clipboard(), "A\"B");
    form->Allow_Edits_CheckBox->click();
    ClickTitle(0);
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, TheFieldViewFollowsTheClickedColumn)
{
    Start();
    SelectTable("stock", "COLOURS");
    // Row 1, column 1 is the name in the second row, "blue".
    ClickCell(1, 1);
    EXPECT_EQ(form->DBRichEdit1->toPlainText(), "blue");
    EXPECT_TRUE(form->DBRichEdit1->isReadOnly()) << "query mode";
    ClickCell(2, 2);
    EXPECT_EQ(form->DBRichEdit1->toPlainText(), "cold");
    form->Allow_Edits_CheckBox->click();
    EXPECT_EQ(form->DBRichEdit1->toPlainText(), "") << "opening a table unbinds it";
    ClickCell(0, 1);
    EXPECT_EQ(form->DBRichEdit1->toPlainText(), "red");
    EXPECT_FALSE(form->DBRichEdit1->isReadOnly()) << "table mode";
}

TEST_F(DbscopeWindow, TheGridEditsCellsInTableModeOnly)
{
    Start();
    SelectTable("stock", "COLOURS");
    // Edits a cell as a user would: click, F2, type over the old text, Return. Gives false if no
    // editor opens.
    const auto editCell = [this](int row, int column, const QString& text) {
        ClickCell(row, column);
        QTest::keyClick(form->DBGrid1, Qt::Key_F2);
        // An open cell editor is a child of the viewport; finding none means the grid refused to
        // edit.
        auto* editor = form->DBGrid1->viewport()->findChild<QLineEdit*>();
        if (!editor)
            return false;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor's value is taken after the key
        return true;
    };
    EXPECT_FALSE(editCell(1, 1, "navy")) << "query mode is read-only";
    EXPECT_EQ(ColumnTexts(1)[1], "blue");

    form->Allow_Edits_CheckBox->click();
    // Stops here if no editor opened, since the checks below depend on the edit.
    ASSERT_TRUE(editCell(1, 1, "navy"));
    // The new value shows in the grid but is still pending; the row has not been posted.
    EXPECT_EQ(session->IBTable1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(ColumnTexts(1)[1], "navy");
    QTest::mouseClick(form->DBNavigator1->Button(gui::TNavigateBtn::nbPost), Qt::LeftButton);
    EXPECT_TRUE(session->IBTable1->Active()) << "reopened after the commit";
    // Read through another connection, so the name is found only if it was committed.
    EXPECT_EQ(Committed(stock.location(), "select NAME from COLOURS where ID = 2"), std::vector<std::string>{"navy"});
    EXPECT_TRUE(errorBox.Messages.empty());
}

// Edits in table mode are committed by Post, by selecting another node and
// at exit, and by Refresh and "Allow Edits", which reopen the table.
TEST_F(DbscopeWindow, EditsInTableModeAreCommittedByTheWindowsActions)
{
    // Each case performs one action that must commit the pending edit. "another table" clicks the
    // node directly, because SelectTable would select the alias first and that step alone could
    // commit.
    const struct {
        const char* action;
        std::function<void()> act;
        const char* stored;
    } cases[] = {
        {"Post", [this] { QTest::mouseClick(form->DBNavigator1->Button(gui::TNavigateBtn::nbPost), Qt::LeftButton); }, "crimson"},
        {"another alias", [this] { SelectAlias("sales"); }, "crimson"},
        {"another table", [this] { ClickTree(OnCaption(Table("stock", "ODD\"NAME"))); }, "crimson"},
        {"program end",
         [this] {
             // The window and session are released within the action, so the steps after it must
             // cope with both being null.
             EXPECT_TRUE(form->close());
             form.reset();
             session.reset();
         },
         "crimson"},
        {"Refresh", [this] { form->Refresh_UIButton->click(); }, "crimson"},
        {"Allow Edits off and on",
         [this] {
             // The first click leaves table mode, the second returns to it.
             form->Allow_Edits_CheckBox->click();
             form->Allow_Edits_CheckBox->click();
         },
         "crimson"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Every case starts with a new window, so no mode or selection is carried over.
        form.reset();
        session.reset();
        FreeFirebird_Location();
        Start();
        SelectTable("stock", "COLOURS");
        form->Allow_Edits_CheckBox->click();
        ClickCell(0, 1);
        // Typed but not posted: storing it is left to the action.
        TypeInFieldView("crimson");
        c.act();
        if (form) {
            // An alias node shows no rows, so the table stays closed there; the other actions
            // leave a table open.
            EXPECT_EQ(session->IBTable1->Active(), std::string(c.action) != "another alias");
        }
        // Testing the window first also protects the use of the session, since "program end"
        // clears both.
        if (form && session->IBDatabase_Basic->Connected()) {
            session->IBTable1->Close();
            session->CommitDefaultTransaction();
        }
        session.reset(); // frees the database for the check
        form.reset();
        EXPECT_EQ(Committed(stock.location(), "select NAME from COLOURS where ID = 1"),
                  std::vector<std::string>{c.stored});
        // The cases share one database, so the name is put back; otherwise a later case would find
        // "crimson" without storing anything.
        widgettest::Connection restore(stock.location());
        restore.Query.SetSQL("update COLOURS set NAME = 'red' where ID = 1");
        restore.Query.ExecSQL();
        restore.Transaction.Commit();
    }
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, AnEditThatCannotBeStoredKeepsTheWindowOpen)
{
    Start();
    SelectTable("stock", "COLOURS");
    form->Allow_Edits_CheckBox->click();
    ClickCell(0, 0);
    // Row 0 has the key 1 and the next row already has 2, so posting the change breaks the primary
    // key.
    TypeInFieldView("2"); // the key of another row
    // close() returns false when the window refuses to close.
    EXPECT_FALSE(form->close());
    ASSERT_EQ(errorBox.Messages.size(), 1u);
    EXPECT_NE(errorBox.Messages[0].find("violation of PRIMARY or UNIQUE KEY"), std::string::npos);
    // The edit is still open, so the typed value is not lost and can be corrected.
    EXPECT_EQ(session->IBTable1->State(), TDataSetState::dsEdit);
}

TEST_F(DbscopeWindow, CtrlCCopiesTheNodeUnderThePointerAndOtherCombinationsDoNothing)
{
    Start();
    SelectAlias("stock");
    SetClipboard("before");
    // The pointer rests on sales while stock stays selected, so the result shows which of the two
    // is copied.
    MoveMouse(OnCaption(Alias("sales")));
    // The combinations that must do nothing come first; after the real copy the marker text would
    // be gone.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* clipboard;
    } presses[] = {
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "before"},
        {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, "before"},
        {Qt::Key_C, Qt::ControlModifier, "sales"},
    };
    for (const auto& press : presses) {
        PressOnTree(press.key, press.modifiers);
        EXPECT_EQ(Clipboard(), press.clipboard) << press.modifiers.toInt();
    }
    // Copying by pointer must not move the selection.
    EXPECT_EQ(form->TreeView1->currentItem(), Alias("stock"));

    MoveMouse(OnCaption(Table("stock", "COLOURS")));
    // Ctrl+Insert works as a second key for the same command.
    PressOnTree(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "COLOURS");

    // Beside a caption or below the last node nothing is copied.
    SetClipboard("before");
    // One indentation to the left of the root's caption is on its row but outside its text.
    MoveMouse(OnCaption(Root()) - QPoint(form->TreeView1->indentation(), 0));
    PressOnTree(Qt::Key_C, Qt::ControlModifier);
    // Three pixels above the lower edge, where the short tree has no node.
    MoveMouse({5, form->TreeView1->viewport()->height() - 3});
    PressOnTree(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "before");
}

TEST_F(DbscopeWindow, CopyDatabasePathCopiesTheLocationOfTheNodesAlias)
{
    Start();
    // Selected first only so that its tables exist as nodes for the pointer.
    SelectAlias("stock");
    SelectAlias("sales"); // another node stays selected
    // A table node stands for the database of the alias above it, even while sales is the selected
    // one.
    MoveMouse(OnCaption(Table("stock", "COLOURS")));
    form->PopupMenu_DatabasePath->trigger();
    EXPECT_EQ(Clipboard(), stock.location());
    MoveMouse(OnCaption(Alias("sales")));
    form->PopupMenu_DatabasePath->trigger();
    EXPECT_EQ(Clipboard(), sales.location());

    SetClipboard("before");
    // The root belongs to no alias, so there is no path to copy and the marker stays.
    MoveMouse(OnCaption(Root()));
    form->PopupMenu_DatabasePath->trigger();
    EXPECT_EQ(Clipboard(), "before");
    // Copying the caption still works on the root.
    form->Copy1->trigger();
    EXPECT_EQ(Clipboard(), "Qel");
}

} // namespace
