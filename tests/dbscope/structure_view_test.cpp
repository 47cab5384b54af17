// The Structure and DDL tabs' widgets, filled from a real embedded database.

#include "../database/catalogue_fixture.h"
#include "Catalogue.h"
#include "DdlView.h"
#include "IBDatabase.h"
#include "StructureView.h"
#include "ktScriptedDialogs.h"
#include "test_database.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTableWidget>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// Fills the structure and DDL widgets with relations read from an embedded database and checks the
// cells and text they show. ReadRelation builds a throwaway database from the shared schema, reads
// one relation and returns it by value, so the widgets work on data whose database is already
// gone. The structure tests then look rows up by name through RowOf and compare them through Cell.
// The save test replaces the file dialogs with queued answers and compares the file on disk with
// the text in the widget.
TCatalogueRelation ReadRelation(const std::string& name)
{
    // Declared before the connection, so it is destroyed after it: the connection closes while the
    // database still exists.
    testsupport::TestDatabase database(kOrderBookSchema);
    TIBDatabase connection;
    connection.SetDatabaseName(database.location());
    return TCatalogue(connection).Relation(name);
}

QString Cell(const QTableWidget* table, int row, int column)
{
    // item() gives null for a cell that was never filled and for a row of -1, so both read as
    // empty text instead of crashing the test.
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// The row whose first cell is `name`, -1 when none.
int RowOf(const QTableWidget* table, const QString& name)
{
    // The first match wins, and the comparison is exact, including case.
    for (int r = 0; r < table->rowCount(); ++r)
        if (Cell(table, r, 0) == name)
            return r;
    return -1;
}

TEST(StructureView, ShowsColumnsKeysChecksIndicesAndTriggers)
{
    TStructureView view;
    view.resize(1000, 800);
    view.show();
    view.Show(ReadRelation("ORDERS"));

    // column: type, domain, not null, default, computed by
    const QStringList expectedColumns[] = {
        {"TOTAL", "NUMERIC(12, 2)", "AMOUNT", "", "", "Yes", "0", ""},
        {"TAX", "NUMERIC(12, 2)", "", "", "", "Yes", "0", ""},
        {"GROSS", "NUMERIC(18, 2)", "", "", "", "No", "", "(TOTAL + TAX)"},
        {"REF", "CHAR(6)", "", "ASCII", "", "No", "", ""},
    };
    // The total also covers the columns whose cells are not compared below.
    EXPECT_EQ(view.Columns->rowCount(), 8);
    for (const QStringList& expected : expectedColumns) {
        int row = RowOf(view.Columns, expected[0]);
        ASSERT_GE(row, 0) << expected[0].toStdString();
        // Starts at 1 because RowOf has already matched cell 0.
        for (int c = 1; c < expected.size(); ++c)
            EXPECT_EQ(Cell(view.Columns, row, c), expected[c]) << expected[0].toStdString() << " column " << c;
    }

    int foreign = RowOf(view.Constraints, "ORDERS_CUSTOMER");
    ASSERT_GE(foreign, 0);
    EXPECT_EQ(Cell(view.Constraints, foreign, 3), "CUSTOMER (ID)");
    EXPECT_EQ(Cell(view.Constraints, foreign, 4), "CASCADE");
    EXPECT_EQ(Cell(view.Constraints, foreign, 5), "CASCADE");
    int check = RowOf(view.Constraints, "TAX_LIMIT");
    ASSERT_GE(check, 0);
    EXPECT_EQ(Cell(view.Constraints, check, 2), "(TAX <= TOTAL)");

    int descending = RowOf(view.Indices, "ORDERS_TOTAL");
    int expression = RowOf(view.Indices, "ORDERS_REF_UPPER");
    ASSERT_GE(descending, 0);
    ASSERT_GE(expression, 0);
    EXPECT_EQ(Cell(view.Indices, descending, 3), "Yes");
    EXPECT_EQ(Cell(view.Indices, expression, 1), "(upper(REF))");
    // Needs no row check of its own: if the index were missing, RowOf would give -1, Cell an empty
    // text, and the comparison with "No" would fail.
    EXPECT_EQ(Cell(view.Indices, RowOf(view.Indices, "ORDERS_TAX"), 4), "No");

    // Stops the test on a wrong count, because rows 0 and 1 are used below.
    ASSERT_EQ(view.Triggers->rowCount(), 2);
    EXPECT_EQ(Cell(view.Triggers, 1, 1), "AFTER UPDATE OR DELETE");
    // No trigger is selected yet, so the source stays empty until selectRow fills it.
    EXPECT_TRUE(view.TriggerSource->toPlainText().isEmpty());
    view.Triggers->selectRow(0);
    EXPECT_TRUE(view.TriggerSource->toPlainText().contains("gen_id(ORDER_NO, 1)"));
}

TEST(StructureView, AViewShowsItsColumnsAndNoKeys)
{
    TStructureView view;
    // Puts a relation with keys, indices and triggers into the same widget first, so the zero
    // counts below also prove that a second Show removes the earlier rows.
    view.Show(ReadRelation("ORDERS"));
    view.Show(ReadRelation("BIG_ORDERS"));
    EXPECT_EQ(view.Columns->rowCount(), 2);
    EXPECT_EQ(Cell(view.Columns, 1, 1), "NUMERIC(12, 2)");
    EXPECT_EQ(view.Constraints->rowCount(), 0);
    EXPECT_EQ(view.Indices->rowCount(), 0);
    EXPECT_EQ(view.Triggers->rowCount(), 0);
}

TEST(DdlView, ShowsTheStatementsReadOnly)
{
    TDdlView view;
    view.Show(ReadRelation("BIG_ORDERS"));
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_TRUE(view.toPlainText().contains("CREATE VIEW BIG_ORDERS (ORDER_NO, TOTAL) AS\nselect ORDER_NO, TOTAL"));
}

// Save As (Ctrl+S) offers NAME.sql and writes the statements whole; Cancel writes
// nothing; a folder that cannot be written keeps its old file and says why.
TEST(DdlView, SaveAsWritesTheStatementsToTheChosenFile)
{
    testsupport::TempFolder folder;
    // Must outlive the scope object below, which refers to it; the declaration order ensures that.
    TktScriptedDialogs dialogs;
    const TktDialogsScope scope(dialogs);
    TDdlView view;
    view.Show(ReadRelation("BIG_ORDERS"));
    const std::string target = folder.file("orders.sql");

    dialogs.QueueSaveFile(target);
    view.show();
    // The shortcut reaches the view only when its window is active and it has the focus.
    QApplication::setActiveWindow(&view);
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.Calls.size(), 1u) << "Ctrl+S asks for a file";
    EXPECT_EQ(dialogs.Calls.back().Request.FileName, "BIG_ORDERS.sql");
    EXPECT_EQ(QString::fromStdString(testsupport::readFile(target)), view.toPlainText());

    // Known content makes a write after Cancel visible.
    testsupport::writeFile(target, "older");
    dialogs.QueueSaveFile(std::nullopt);
    view.SaveAsAction->trigger();
    EXPECT_EQ(testsupport::readFile(target), "older");

    dialogs.QueueSaveFile(folder.file("missing/orders.sql"));
    // Called directly, not through the action, so the exception reaches the test without passing
    // through Qt's signal delivery.
    EXPECT_THROW(view.SaveAs(), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

} // namespace
