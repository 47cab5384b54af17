#pragma once
// The sorted column's title: blue with an up arrow when ascending, green
// with a down arrow when descending.

#include <string>

namespace gui {
class TDBGrid;
}

void MarkSortedTitle(gui::TDBGrid& grid, int column, bool descending);
// The same on the column of `field`, when the grid shows it.
void MarkSortedField(gui::TDBGrid& grid, const std::string& field, bool descending);
