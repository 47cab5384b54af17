#pragma once
// The selected cells of a grid as tab-separated text, for the clipboard.

#include <QString>

class QAbstractItemView;

namespace gui {

// The selected cells of the view's model (their edit text; a NULL or a cell
// inside the selection's bounds but not selected is an empty field),
// tab-separated, in the bounding rows and columns of the selection; the
// column titles come first when the selected columns are selected whole.
// A single cell gives its value alone, with no quotes and no line end. Empty when nothing is selected.
QString SelectedCellsText(const QAbstractItemView& view);

} // namespace gui
