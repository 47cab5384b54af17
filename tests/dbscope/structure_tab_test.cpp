// The Structure and DDL tabs in Dbscope's window: filled in the background
// for the selected table, hidden with the Data tab.

#include "DdlView.h"
#include "StructureView.h"
#include "window_fixture.h"

#include <QTableWidget>

namespace windowtest {
namespace {

// A page that is not in the control counts as hidden: indexOf() gives -1, and no tab is visible at
// that index.
bool TabShown(const TForm1& form, const QWidget* page)
{
    return form.PageControl1->isTabVisible(form.PageControl1->indexOf(page));
}

TEST_F(DbscopeWindow, SelectingATableFillsItsStructureAndDdlTabs)
{
    Start();
    SelectTable("stock", "COLOURS");
    TStructureView* structure = form->StructurePages->Structure;
    TDdlView* ddl = form->StructurePages->Ddl;
    EXPECT_TRUE(TabShown(*form, structure));
    EXPECT_TRUE(TabShown(*form, ddl));
    // The tabs are filled in the background, so the count is polled for up to 30 seconds. The
    // checks after it read at once and rely on both tabs being filled by then.
    QTRY_COMPARE_WITH_TIMEOUT(structure->Columns->rowCount(), 3, 30000);
    EXPECT_EQ(structure->Columns->item(1, 0)->text(), "NAME");
    EXPECT_EQ(structure->Columns->item(1, 1)->text(), "VARCHAR(20)");
    EXPECT_TRUE(ddl->toPlainText().contains("CREATE TABLE COLOURS (ID INTEGER NOT NULL,"));

    SelectTable("sales", "ORDERS");
    // ORDERS has two columns and COLOURS three, so the count cannot be met by what the previous
    // table left.
    QTRY_COMPARE_WITH_TIMEOUT(structure->Columns->rowCount(), 2, 30000);
    EXPECT_TRUE(ddl->toPlainText().contains("CREATE TABLE ORDERS"));
    EXPECT_FALSE(ddl->toPlainText().contains("COLOURS"));

    // An alias is not a table, so there is no structure to show and both tabs go.
    SelectAlias("stock");
    EXPECT_FALSE(TabShown(*form, structure));
    EXPECT_FALSE(TabShown(*form, ddl));
    EXPECT_TRUE(errorBox.Messages.empty());
}

TEST_F(DbscopeWindow, AViewIsListedAfterTheTablesAndOpensReadOnlyWithItsStructure)
{
    Start();
    SelectTable("stock", "COLOURS");
    // A click toggles the box, so it is made only when the box is unchecked.
    if (!form->Allow_Edits_CheckBox->isChecked())
        form->Allow_Edits_CheckBox->click();
    ASSERT_EQ(form->DBGrid1->DataSource(), session->Table_DataSource.get());
    EXPECT_FALSE(IsViewNode(*Table("stock", "COLOURS")));
    ASSERT_TRUE(IsViewNode(*Table("stock", "WARM_COLOURS")));

    // Selecting the view disables the check box and moves the grid from the table's data source to
    // the query's, although edits were allowed just before.
    SelectTable("stock", "WARM_COLOURS");
    EXPECT_FALSE(form->Allow_Edits_CheckBox->isEnabled());
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Query_DataSource.get());
    EXPECT_EQ(ColumnTexts(1), (std::vector<std::string>{"red", "amber"}));
    TStructureView* structure = form->StructurePages->Structure;
    QTRY_COMPARE_WITH_TIMEOUT(structure->Columns->rowCount(), 3, 30000);
    EXPECT_TRUE(form->StructurePages->Ddl->toPlainText().contains("CREATE VIEW WARM_COLOURS (ID, NAME, SHADE) AS"));

    // The choice to allow edits survives the visit to the view: the box is enabled and checked
    // again without a click, and the grid is back on the table's source.
    SelectTable("stock", "COLOURS");
    EXPECT_TRUE(form->Allow_Edits_CheckBox->isEnabled());
    EXPECT_TRUE(form->Allow_Edits_CheckBox->isChecked());
    EXPECT_EQ(form->DBGrid1->DataSource(), session->Table_DataSource.get()) << "a table opens for edits again";
    EXPECT_TRUE(errorBox.Messages.empty());
}

} // namespace
} // namespace windowtest
