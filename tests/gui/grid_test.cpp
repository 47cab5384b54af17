// The data grid over query results of fresh embedded databases.
#include "DBGrid.h"
#include "DBNavigator.h"

#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "test_database.h"

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::TestDatabase;

// A query on its own connection and transaction, behind a data source.
struct QueryOn {
    // The name, the links between the objects and the SQL are all in place before Open. Neither
    // the database nor the transaction is opened here explicitly, so opening the query has to
    // bring them up.
    QueryOn(const std::string& location, const std::string& sql)
    {
        database.SetDatabaseName(location);
        transaction.SetDefaultDatabase(&database);
        query.SetDatabase(&database);
        query.SetTransaction(&transaction);
        query.SetSQL(sql);
        query.Open();
    }
    // Members are destroyed in reverse order: the source goes before the query it points to, then
    // the transaction, and the database last.
    TIBDatabase database;
    TIBTransaction transaction;
    TIBQuery query;
    TDataSource source{&query};
};

// Row 1 has a note of two lines and a price with one decimal. Row 2 has an empty NAME, which is
// not NULL, beside two real NULLs.
const char* const ItemsSchema =
    "CREATE TABLE ITEMS (ID INTEGER, NAME VARCHAR(10), PRICE NUMERIC(9,2), NOTES BLOB SUB_TYPE TEXT);"
    "INSERT INTO ITEMS VALUES (1, 'bolt', 1.5, 'two' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'lines');"
    "INSERT INTO ITEMS VALUES (2, '', NULL, NULL);";

// Rows 0 to 2499, which is two full chunks of 1000 and a half one.
const char* const BigSchema =
    "CREATE TABLE BIG (N INTEGER);"
    "SET TERM ^ ;"
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2500) DO BEGIN INSERT INTO BIG VALUES (:I); I = I + 1; END END^"
    "SET TERM ; ^";

// Reads a cell through its index and role, as a view does. A role the model has no value for gives
// an invalid QVariant, which the tests use to check that nothing is set.
QVariant At(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.index(row, column).data(role);
}

TEST(GuiGridModel, ShowsFieldsAndValuesWithNullApartFromEmptyText)
{
    TestDatabase db(ItemsSchema);
    QueryOn items(db.location(), "select * from ITEMS order by ID");
    gui::TDBGridModel model;
    model.SetDataSource(&items.source);

    ASSERT_EQ(model.columnCount(), 4);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "PRICE");
    EXPECT_EQ(model.ColumnFieldName(3), "NOTES");
    EXPECT_EQ(At(model, 0, 1).toString(), "bolt");
    // The scale of NUMERIC(9,2) is kept, so 1.5 is shown with two decimals.
    EXPECT_EQ(At(model, 0, 2).toString(), "1.50");
    EXPECT_EQ(At(model, 0, 2, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // The CR LF pair becomes one blank in the cell, while the tooltip keeps the text as stored.
    EXPECT_EQ(At(model, 0, 3).toString(), "two lines") << "a cell holds one line";
    EXPECT_EQ(At(model, 0, 3, Qt::ToolTipRole).toString(), "two\r\nlines");

    // Row 2: NAME is an empty text, PRICE and NOTES are NULL.
    EXPECT_EQ(At(model, 1, 1).toString(), "");
    EXPECT_FALSE(At(model, 1, 1, Qt::FontRole).isValid());
    // A NULL is marked in three ways, by its text, an italic font and a colour. The edit role
    // stays invalid, so the marker text cannot be taken for a value.
    for (int column : {2, 3}) {
        EXPECT_EQ(At(model, 1, column).toString(), gui::TDBGridModel::NullText());
        EXPECT_TRUE(At(model, 1, column, Qt::FontRole).value<QFont>().italic());
        EXPECT_TRUE(At(model, 1, column, Qt::ForegroundRole).isValid());
        EXPECT_FALSE(At(model, 1, column, Qt::EditRole).isValid());
    }
    // If the marker were empty, the comparisons above would no longer tell a NULL from an empty
    // text.
    EXPECT_NE(gui::TDBGridModel::NullText(), "");
}

TEST(GuiGridModel, FetchesFurtherRowsOnlyAsTheViewScrolls)
{
    TestDatabase db(BigSchema);
    QueryOn big(db.location(), "select N from BIG order by N");
    gui::TDBGrid grid;
    grid.resize(300, 300);
    grid.SetDataSource(&big.source);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Lets pending layout and fetch requests run first, so the counts below describe a view that
    // has settled.
    QCoreApplication::processEvents();

    EXPECT_EQ(grid.model()->rowCount(), 1000);
    EXPECT_EQ(big.query.RecordCount(), 1000) << "nothing read beyond the first chunk";

    const int expected[] = {2000, 2500};
    // Each jump to the bottom brings in one more chunk: 1000 rows grow to 2000, then to 2500,
    // where the short last chunk ends the result.
    for (int rows : expected) {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.model()->rowCount(), rows);
    }
    EXPECT_FALSE(grid.model()->canFetchMore({}));
    EXPECT_EQ(At(*grid.model(), 2499, 0).toString(), "2499");
}

// Grid and navigator share one data source, so a button moves the query and the grid's current
// cell has to follow. The cells are read after the return to the first row, which shows that the
// rows fetched on the way are still matched to their numbers.
TEST(GuiGrid, LastButtonReadsToTheEndAndFirstComesBackWithTheRightRows)
{
    // Five chunks of rows and then some, every kind of cell a table of numbers, texts and times holds.
    TestDatabase db("CREATE TABLE WIDE (N INTEGER, NAME VARCHAR(20), AMOUNT NUMERIC(15,2), CREATED TIMESTAMP);"
                    "SET TERM ^ ;"
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5300) DO BEGIN"
                    " INSERT INTO WIDE VALUES (:I, IIF(MOD(:I, 7) = 0, NULL, 'name ' || :I), :I / 100.00,"
                    " DATEADD(:I SECOND TO TIMESTAMP '2024-01-01 00:00:00')); I = I + 1; END END^"
                    "SET TERM ; ^");
    QueryOn wide(db.location(), "select * from WIDE order by N");
    gui::TDBGrid grid;
    gui::TDBNavigator navigator;
    grid.resize(400, 300);
    grid.SetDataSource(&wide.source);
    navigator.SetDataSource(&wide.source);
    grid.show();
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    QTest::mouseClick(navigator.Button(gui::TNavigateBtn::nbLast), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The last button has to read the whole result, not just one more chunk, before the last row
    // is known.
    EXPECT_EQ(wide.query.RecordCount(), 5300);
    EXPECT_EQ(grid.currentIndex().row(), 5299);
    QTest::mouseClick(navigator.Button(gui::TNavigateBtn::nbFirst), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Values follow from N. For 1023 the amount is 1023 / 100 = 10.23 and the time is 1023
    // seconds, or 17:03, after midnight. NAME is NULL for multiples of 7: 4095 is 7 * 585 and 5299
    // is 7 * 757, while 1023 leaves a remainder of 1.
    const struct {
        int row;
        const char* cells[4];
    } expected[] = {
        {0, {"0", "(NULL)", "0.00", "2024-01-01 00:00:00"}},
        {1023, {"1023", "name 1023", "10.23", "2024-01-01 00:17:03"}},
        {1024, {"1024", "name 1024", "10.24", "2024-01-01 00:17:04"}},
        {4095, {"4095", "(NULL)", "40.95", "2024-01-01 01:08:15"}},
        {5299, {"5299", "(NULL)", "52.99", "2024-01-01 01:28:19"}},
    };
    // The text "(NULL)" in the table is only a marker. For the NAME column it is replaced by
    // NullText(), so the test does not depend on how the grid words it.
    for (const auto& e : expected)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(At(*grid.model(), e.row, column).toString().toStdString(),
                      column == 1 && std::string(e.cells[1]) == "(NULL)" ? gui::TDBGridModel::NullText().toStdString()
                                                                       : e.cells[column])
                << "row " << e.row << ", column " << column;
    // The query stands on row 0 again, whose NAME is NULL because 0 is a multiple of 7. The
    // field's own display text is empty; the visible NULL marker belongs to the grid.
    EXPECT_EQ(wide.query.FieldByName("NAME").DisplayText(), "");
    EXPECT_TRUE(wide.query.FieldByName("NAME").IsNull());
}

TEST(GuiGrid, TitleColoursAndWidthsLastUntilTheColumnsAreRebuilt)
{
    TestDatabase db(ItemsSchema);
    QueryOn items(db.location(), "select * from ITEMS");
    gui::TDBGrid grid;
    grid.SetDataSource(&items.source);
    // Taken before any change, to compare with the width after the columns have been rebuilt.
    const int defaultWidth = grid.ColumnWidth(1);
    EXPECT_EQ(defaultWidth, grid.DefaultColumnWidth(1));
    EXPECT_GT(grid.DefaultColumnWidth(3), grid.DefaultColumnWidth(1)) << "a text BLOB gets more room than VARCHAR(10)";

    grid.SetColumnWidth(1, 171);
    grid.SetTitleColor(1, QColor(0, 0, 255));
    EXPECT_EQ(grid.ColumnWidth(1), 171);
    EXPECT_EQ(grid.TitleColor(1), QColor(0, 0, 255));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    // The colour belongs to one column; a title without one reports no colour at all.
    EXPECT_FALSE(grid.model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());

    // Closing the query removes the columns and opening it builds new ones, even though the SQL is
    // the same. The colour and width set above go with the old columns, so a caller who wants to
    // keep them has to apply them again.
    items.query.Close();
    EXPECT_EQ(grid.ColumnCount(), 0);
    items.query.Open();
    EXPECT_EQ(grid.ColumnCount(), 4);
    EXPECT_FALSE(grid.TitleColor(1).isValid());
    EXPECT_EQ(grid.ColumnWidth(1), defaultWidth);
}

TEST(GuiGrid, ClicksMoveTheDataSetAndReportTheColumnAndTheGridFollowsTheDataSet)
{
    TestDatabase db(ItemsSchema);
    QueryOn items(db.location(), "select * from ITEMS order by ID");
    gui::TDBGrid grid;
    grid.resize(500, 200);
    grid.SetDataSource(&items.source);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy cellClicks(&grid, &gui::TDBGrid::CellClick);
    QSignalSpy titleClicks(&grid, &gui::TDBGrid::TitleClick);

    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the grid
    // itself. The cell is in the second row, third column.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(1, 2)).center());
    EXPECT_EQ(items.query.CurrentRow(), 1);
    ASSERT_EQ(cellClicks.count(), 1);
    // The signal's argument is the column, 2; the row is read from the query, which the click has
    // already moved.
    EXPECT_EQ(cellClicks[0][0].toInt(), 2);

    QHeaderView* titles = grid.horizontalHeader();
    // Five pixels inside the section keeps the click off the border between two titles, where a
    // header can take a press as the start of a resize.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    ASSERT_EQ(titleClicks.count(), 1);
    EXPECT_EQ(titleClicks[0][0].toInt(), 1);

    // The other direction: the data set moves by itself, and the grid's current row has to follow.
    items.query.First();
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST(GuiGrid, FollowsTheDataSourceToAnotherDataSetOrNone)
{
    TestDatabase db(ItemsSchema);
    QueryOn items(db.location(), "select * from ITEMS");
    QueryOn names(db.location(), "select NAME from ITEMS");
    gui::TDBGrid grid;
    grid.SetDataSource(&items.source);
    EXPECT_EQ(grid.ColumnCount(), 4);
    // The grid stays attached to the same source while the data set behind it changes, so it has
    // to rebuild its columns on the source's notice. With no data set it shows no columns and no
    // rows.
    items.source.SetDataSet(&names.query);
    EXPECT_EQ(grid.ColumnCount(), 1);
    EXPECT_EQ(grid.ColumnFieldName(0), "NAME");
    items.source.SetDataSet(nullptr);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    grid.SetDataSource(nullptr);
    EXPECT_EQ(grid.DataSource(), nullptr);
}

} // namespace

namespace {

// Where the title's arrow is drawn: the header's pixels that differ from the
// same header without it, more of them in the lower half for an up arrow.
enum class Arrow { None, Up, Down };
// Compares two pictures of the header and judges the direction by where the difference is widest.
// An arrow 1, 3 and 5 pixels wide on rows 4, 5 and 6 has its middle at 5, with 1 pixel above and 5
// below, so it points up.
Arrow DrawnArrow(gui::TDBGrid& grid, int column, Qt::SortOrder order)
{
    QHeaderView* header = grid.horizontalHeader();
    // An earlier call may have left an arrow showing. It must be hidden before the plain picture
    // is taken, or the comparison would mix two arrows.
    header->setSortIndicatorShown(false);
    const QImage plain = header->grab().toImage();
    grid.SetSortArrow(column, order);
    const QImage marked = header->grab().toImage();
    std::vector<int> changedRows;
    // A row is added once for every changed pixel in it, so the counts below measure the arrow's
    // width and not just its height.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y))
                changedRows.push_back(y);
    // With no difference there is no smallest or largest row to dereference below.
    if (changedRows.empty())
        return Arrow::None;
    const auto [top, bottom] = std::minmax_element(changedRows.begin(), changedRows.end());
    // Dividing by 2.0 keeps the half: rows 4 to 7 have their middle at 5.5, and two rows fall on
    // each side. A row exactly in the middle counts for neither half.
    const double middle = (*top + *bottom) / 2.0;
    const auto upper = std::count_if(changedRows.begin(), changedRows.end(), [&](int y) { return y < middle; });
    const auto lower = std::count_if(changedRows.begin(), changedRows.end(), [&](int y) { return y > middle; });
    return lower > upper ? Arrow::Up : Arrow::Down;
}

TEST(GuiGrid, TheSortArrowPointsUpForAscendingAndDownForDescending)
{
    TestDatabase db(ItemsSchema);
    QueryOn items(db.location(), "select * from ITEMS order by ID");
    gui::TDBGrid grid;
    grid.SetDataSource(&items.source);
    grid.resize(500, 200);
    grid.show();
    // The header is drawn and grabbed at its real size only once the window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(DrawnArrow(grid, 1, Qt::AscendingOrder), Arrow::Up);
    EXPECT_EQ(grid.SortArrowColumn(), 1);
    EXPECT_EQ(grid.SortArrowOrder(), Qt::AscendingOrder);
    // The second call starts with the ascending arrow still set, so it also covers a change of
    // direction on the same column.
    EXPECT_EQ(DrawnArrow(grid, 1, Qt::DescendingOrder), Arrow::Down);
    EXPECT_EQ(grid.SortArrowOrder(), Qt::DescendingOrder);
}

} // namespace
