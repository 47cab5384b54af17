// Dbscope as a new user meets it: the layout after a close before any table, no alias file, adding a database from the tree,
// and the sort kept when Allow Edits is clicked.
#include "window_fixture.h"

#include "../gui/modal.h"
#include "AddDatabaseDialog.h"

#include <QLineEdit>

#include <filesystem>

namespace {

using testsupport::readFile;
using testsupport::writeFile;
using windowtest::DbscopeWindow;

// Plays several starts of Dbscope in one test: the window and its session are torn down and built
// anew, while the settings and alias files on disk stay as the test left them.
class DbscopeFirstStart : public DbscopeWindow {
protected:
    void Restart()
    {
        CloseWindow();
        OpenWindow();
    }
    void CloseWindow()
    {
        // close() comes before the destruction because the window saves its settings on closing.
        // The session goes after the form, which holds on to it.
        form->close();
        form.reset();
        session.reset();
        FreeFirebird_Location();
    }
    void OpenWindow()
    {
        session = std::make_unique<TChild_DataModule>(TSessionProgram::Dbscope);
        form = std::make_unique<TForm1>(*session);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The second splitter has the grid at index 0 and the field view at index 1.
    int GridHeight() const { return form->Splitter2->sizes().value(0); }
    int FieldViewHeight() const { return form->Splitter2->sizes().value(1); }
};

// A close before any table was opened leaves the grid's height alone.
TEST_F(DbscopeFirstStart, AGridNeverShownIsNotSavedAndTheNextStartShowsAFullGrid)
{
    Start();
    Restart();
    const std::string saved = readFile(configHome.file("dbscope.ini"));
    // TreeWidth in the file shows that the settings were written at all; without this check a
    // missing file would also pass the next one.
    EXPECT_NE(saved.find("TreeWidth"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("GridHeight"), std::string::npos) << saved;
    SelectTable("stock", "COLOURS");
    EXPECT_GT(GridHeight(), 2 * FieldViewHeight());
}

TEST_F(DbscopeFirstStart, WithNoAliasFileTheTreeSaysHowToAddADatabaseAndWhichFile)
{
    Start();
    // Removed between the two starts, so that the first window finds the aliases and the second
    // finds no file.
    std::filesystem::remove(AliasFile());
    Restart();
    ASSERT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(Root()->child(0)->text(0), "No databases yet: right-click here and choose \"Add Database…\"");
    // Without flags the hint can be neither selected nor opened like an alias.
    EXPECT_EQ(Root()->child(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(Root()->toolTip(0),
              QString::fromStdString("No alias file yet: Add Database… writes " + configHome.file("Firebird_Aliases.ini")));
}

TEST_F(DbscopeFirstStart, AnAliasAddedFromTheTreesMenuAppearsAndOpens)
{
    Start();
    EXPECT_EQ(Root()->toolTip(0), QString::fromStdString("Aliases from " + AliasFile()));
    // Registered before the menu action is triggered: the dialog is modal, so trigger() returns
    // only after this handler has filled it in and pressed Add.
    guitest::OnNextModal<gui::TAddDatabaseDialog>([&](gui::TAddDatabaseDialog& dialog) {
        QTest::keyClicks(dialog.Location_Edit, sales.location().c_str());
        dialog.Alias_Edit->setText("orders");
        QTest::mouseClick(dialog.Add_Button, Qt::LeftButton);
    });
    form->AliasTree->AddDatabase->trigger();
    ASSERT_NE(Alias("orders"), nullptr);
    const std::string after = readFile(AliasFile());
    // The comment line and both old aliases must stay first and unchanged, with the new alias
    // added as the last line.
    EXPECT_TRUE(after.starts_with("; aliases of the window tests\r\n[Databases]\r\nstock = " + stock.location() +
                                  "\r\nsales = " + sales.location() + "\r\n"))
        << after;
    EXPECT_TRUE(after.ends_with("orders = " + sales.location() + "\r\n")) << after;
    SelectTable("orders", "ORDERS");
    EXPECT_EQ(ColumnTexts(1), std::vector<std::string>{"Ada"});
}

TEST_F(DbscopeFirstStart, TheTreeIs217PixelsWideAtTheFirstStart)
{
    Start();
    EXPECT_EQ(form->Splitter1->sizes().value(0), 217);
}

// Values a damaged or hand-edited file holds are brought within the window.
TEST_F(DbscopeFirstStart, RestoredSizesStayWithinSaneBounds)
{
    struct Case {
        const char* tree;
        const char* grid;
    };
    Start();
    // One pair far too small, one far too large, and one with a negative and a zero value.
    for (const Case& stored : {Case{"2", "14"}, Case{"100000", "100000"}, Case{"-50", "0"}}) {
        SCOPED_TRACE(std::string(stored.tree) + " " + stored.grid);
        // The window is closed before the file is written, because closing saves its own sizes and
        // would overwrite the test's values.
        CloseWindow();
        std::filesystem::create_directories(std::filesystem::path(configHome.file("dbscope.ini")).parent_path());
        writeFile(configHome.file("dbscope.ini"), std::string("[Dbscope Window]\r\nLeft=10\r\nTop=10\r\nWidth=900\r\n"
                                                              "Height=550\r\nTreeWidth=") +
                                                      stored.tree + "\r\nGridHeight=" + stored.grid + "\r\n");
        OpenWindow();
        SelectTable("stock", "COLOURS");
        const int tree = form->Splitter1->sizes().value(0);
        EXPECT_GE(tree, 60);
        // At least 200 pixels must remain beside the tree. In a window 900 wide, a stored 100000
        // has to come down to 700 or less.
        EXPECT_LE(tree, form->width() - 200);
        EXPECT_GT(GridHeight(), 2 * 20);
        EXPECT_GT(FieldViewHeight(), 20);
    }
}

TEST_F(DbscopeFirstStart, AllowEditsKeepsTheSortAndTheRow)
{
    Start();
    SelectTable("stock", "COLOURS");
    ClickTitle(1);
    const std::vector<std::string> byName{"amber", "blue", "green", "red"};
    ASSERT_EQ(ColumnTexts(1), byName);
    // Each click on the box switches the mode, so the first step enters table mode and the second
    // returns to query mode.
    for (const char* step : {"table mode", "query mode"}) {
        SCOPED_TRACE(step);
        form->Allow_Edits_CheckBox->click();
        EXPECT_EQ(ColumnTexts(1), byName);
        EXPECT_EQ(form->DBGrid1->SortArrowColumn(), 1);
    }
    // Row 2 in the order by name is green. The current cell must stay there through both switches,
    // although each one reopens the table.
    ClickCell(2, 1);
    for (const char* step : {"table mode", "query mode"}) {
        SCOPED_TRACE(step);
        form->Allow_Edits_CheckBox->click();
        EXPECT_EQ(form->DBGrid1->currentIndex().row(), 2);
        EXPECT_EQ(form->DBGrid1->currentIndex().column(), 1);
    }
}

} // namespace
