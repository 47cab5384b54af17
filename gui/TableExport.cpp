/*
 * Builds delimited text in layers: a field is quoted where needed, fields are joined into a line,
 * and the clipboard text is a run of such lines. A null travels as an empty optional down to the
 * field, which is what keeps it apart from an empty text. Nothing is kept between calls.
 */
#include "TableExport.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <set>

namespace gui {

QString DelimitedField(const std::optional<QString>& value, QChar separator)
{
    if (!value)
        return {};
    const bool quoted = value->isEmpty() || value->contains(separator) || value->contains(QLatin1Char('"')) ||
                        value->contains(QLatin1Char('\n')) || value->contains(QLatin1Char('\r'));
    if (!quoted)
        return *value;
    QString text = *value;
    // With a comma as separator, a"b becomes "a""b", while plain ab was already returned as it is.
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString DelimitedLine(const std::vector<std::optional<QString>>& values, QChar separator)
{
    QString line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += separator;
        line += DelimitedField(values[i], separator);
    }
    return line + QStringLiteral("\r\n");
}

QString SelectedCellsText(const QAbstractItemView& view)
{
    const QItemSelectionModel* selection = view.selectionModel();
    const QAbstractItemModel* model = view.model();
    if (!selection || !model)
        return {};
    // Ordered sets drop duplicates and sort, whatever order the cells were selected in. Selecting
    // just (0,0) and (2,3) gives rows 0 and 2 by columns 0 and 3: four cells, two of them not
    // selected.
    std::set<int> rows;
    std::set<int> columns;
    for (const QModelIndex& index : selection->selectedIndexes()) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    // One column that is not selected whole leaves out all the titles.
    bool wholeColumns = !columns.empty();
    for (int column : columns)
        wholeColumns = wholeColumns && selection->isColumnSelected(column);
    const QChar tab = QLatin1Char('\t');
    QString text;
    if (wholeColumns) {
        std::vector<std::optional<QString>> titles;
        for (int column : columns)
            titles.emplace_back(model->headerData(column, Qt::Horizontal).toString());
        text += DelimitedLine(titles, tab);
    }
    for (int row : rows) {
        std::vector<std::optional<QString>> values;
        for (int column : columns) {
            const QVariant value = model->index(row, column).data(Qt::EditRole);
            values.push_back(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
        }
        text += DelimitedLine(values, tab);
    }
    return text;
}

} // namespace gui
