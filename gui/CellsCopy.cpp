/*
 * Gathers the distinct rows and columns a selection touches, then writes one tab-separated line
 * for each row across those columns. Two early exits come before that: nothing selected gives an
 * empty text, and a single cell gives its plain value.
 */
#include "CellsCopy.h"

#include "DelimitedText.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>
#include <set>

namespace gui {

QString SelectedCellsText(const QAbstractItemView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    const QAbstractItemModel* model = view.model();
    if (!selection || !model)
        return {};
    std::set<int> rows;
    std::set<int> columns;
    // The ordered sets drop duplicates and sort: selected cells (2,3) and (0,1) give rows 0, 2 and
    // columns 1, 3, so four fields are written, two of them empty.
    for (const QModelIndex& index : selection->selectedIndexes()) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    if (rows.empty())
        return {};
    // One cell alone (also the whole column of a one-row result): its value
    // as it is, to paste anywhere.
    if (rows.size() == 1 && columns.size() == 1) {
        const QVariant value = model->index(*rows.begin(), *columns.begin()).data(Qt::EditRole);
        return value.isNull() ? QString() : value.toString();
    }
    // One column that is only partly selected is enough to leave the title line out.
    const bool wholeColumns = std::all_of(columns.begin(), columns.end(),
                                          [&](int column) { return selection->isColumnSelected(column); });
    std::string text;
    std::vector<TDelimitedValue> values;
    if (wholeColumns) {
        for (const int column : columns)
            values.emplace_back(model->headerData(column, Qt::Horizontal).toString().toStdString());
        text += DelimitedLine(values, TDelimitedFormat::Tsv);
    }
    for (const int row : rows) {
        values.clear();
        for (const int column : columns) {
            const QModelIndex cell = model->index(row, column);
            const QVariant value = selection->isSelected(cell) ? cell.data(Qt::EditRole) : QVariant();
            // NULL and unselected cells become nullopt, while an empty text stays a value, so
            // DelimitedLine is given the difference.
            values.push_back(value.isNull() ? std::nullopt : TDelimitedValue(value.toString().toStdString()));
        }
        text += DelimitedLine(values, TDelimitedFormat::Tsv);
    }
    return QString::fromStdString(text);
}

} // namespace gui
