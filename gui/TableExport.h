#pragma once
// Table data as delimited text: CSV by RFC 4180 (or tab-separated), and the
// selected cells of a view for the clipboard. Shared by the programs' grids.

#include <QChar>
#include <QString>

#include <optional>
#include <vector>

class QAbstractItemView;

namespace gui {

// One field: quoted when it holds the separator, a quote or a line break
// (quotes doubled); an empty text is "" and a NULL an empty unquoted field.
QString DelimitedField(const std::optional<QString>& value, QChar separator);
// The fields joined by the separator, ended by CR LF.
QString DelimitedLine(const std::vector<std::optional<QString>>& values, QChar separator);

// The selected cells of the view's model (their edit text), tab-separated,
// in the bounding rows and columns of the selection; the column titles come
// first when the selected columns are selected whole.
QString SelectedCellsText(const QAbstractItemView& view);

} // namespace gui
