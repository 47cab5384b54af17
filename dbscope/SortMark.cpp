/*
 * Marks a grid's sorted column by title colour and arrow; the variant that takes a field looks up
 * its column by name and leaves the marking to the other.
 */
#include "SortMark.h"

#include "DBGrid.h"

namespace {

const QColor AscendingTitleColor(0, 0, 255);
const QColor DescendingTitleColor(0, 128, 0);

} // namespace

void MarkSortedTitle(gui::TDBGrid& grid, int column, bool descending)
{
    grid.SetTitleColor(column, descending ? DescendingTitleColor : AscendingTitleColor);
    grid.SetSortArrow(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MarkSortedField(gui::TDBGrid& grid, const std::string& field, bool descending)
{
    // The comparison is case-sensitive, and without a match the grid stays unchanged.
    for (int column = 0; column < grid.ColumnCount(); ++column)
        if (grid.ColumnFieldName(column).toStdString() == field)
            MarkSortedTitle(grid, column, descending);
}
