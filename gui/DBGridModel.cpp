/*
 * Presents a data set's records to Qt's views as a table. rows_ and columns_ are the counts the
 * views have been told of; they change between Qt's begin and end calls, mostly in answer to the
 * data source's events, and lookups are checked against them. Reading takes a value by row and
 * column, while setData first moves the data set to the cell's row and puts it in edit state.
 * Views that need more rows reach fetchMore, which extends the table by what was fetched.
 */
#include "DBGridModel.h"

#include "ErrorBox.h"
#include "FieldText.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

#include <exception>

namespace gui {

namespace {

bool IsNumeric(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD:
    case TFieldType::ftFloat:
        return true;
    default:
        return false;
    }
}

// A cell holds one line: line breaks of a text are shown as blanks.
QString OneLine(const std::string& text)
{
    QString line = FieldDisplayText(text);
    // The pair has to go first, or it would turn into two blanks: "a\r\nb" becomes "a b".
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// In characters; bounds the tool tip of a long memo.
constexpr int ToolTipLimit = 2000;

} // namespace

TDBGridModel::TDBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TDBGridModel::~TDBGridModel() = default;

void TDBGridModel::SetDataSource(TDataSource* dataSource)
{
    // The old subscription ends before the source is replaced, so no event of the old source
    // arrives under the new one. The Rebuild below also runs for nullptr and then empties the
    // table.
    subscription_.Reset();
    dataSource_ = dataSource;
    if (dataSource_)
        subscription_ = dataSource_->Subscribe([this](const TDataEventInfo& info) { OnDataEvent(info); });
    Rebuild();
}

TDataSet* TDBGridModel::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

TField* TDBGridModel::ColumnField(int column) const
{
    TDataSet* dataSet = DataSet();
    // Both counts are tested because columns_ dates from the last Rebuild, while the data set's
    // fields may have changed since. Callers take nullptr as "nothing to show".
    if (!dataSet || column < 0 || column >= columns_ || column >= dataSet->FieldCount())
        return nullptr;
    return &dataSet->Fields(column);
}

QString TDBGridModel::ColumnFieldName(int column) const
{
    TField* field = ColumnField(column);
    return field ? QString::fromStdString(field->FieldName()) : QString();
}

void TDBGridModel::SetTitleColor(int column, const QColor& color)
{
    if (column < 0 || column >= columns_)
        return;
    titleColors_[column] = color;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QColor TDBGridModel::TitleColor(int column) const
{
    // A column with no colour set gives an invalid QColor, which headerData passes on as no colour
    // at all.
    return titleColors_.value(column);
}

QString TDBGridModel::NullText()
{
    return QStringLiteral("<null>");
}

int TDBGridModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has to answer 0.
    return parent.isValid() ? 0 : rows_;
}

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    TField* field = ColumnField(index.column());
    if (!field || index.row() < 0 || index.row() >= rows_)
        return {};
    TDataSet& dataSet = field->DataSet();
    // Views ask for many rows while one is current, so the value is taken by position and handed
    // to the field for formatting.
    const TFieldValue& value = dataSet.Value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return value.Null ? NullText() : OneLine(field->DisplayTextOf(value));
    case Qt::EditRole:
        // NULL is an invalid variant here, so an editor opens empty and SelectedCellsText can tell
        // it from an empty text. OneLine is left out, as replaced line breaks would be written
        // back by an edit.
        return value.Null ? QVariant() : QVariant(FieldDisplayText(field->DisplayTextOf(value)));
    case Qt::ToolTipRole:
        if (field->DataType() == TFieldType::ftMemo && !value.Null)
            return FieldDisplayText(field->DisplayTextOf(value)).left(ToolTipLimit);
        return {};
    case Qt::ForegroundRole:
        // Colour and italics set NULL apart from a text that happens to read "<null>".
        if (value.Null)
            return QGuiApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    case Qt::FontRole:
        if (value.Null) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (IsNumeric(field->DataType()) && !value.Null)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < rows_)
            return section + 1;
        return {};
    }
    TField* field = ColumnField(section);
    if (!field)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(field->DisplayLabel());
    case Qt::ForegroundRole: {
        const QColor color = TitleColor(section);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    TField* field = ColumnField(index.column());
    // BLOB columns stay read-only even in a data set that can be modified; memos may be edited.
    if (!field || !field->DataSet().CanModify() || field->DataType() == TFieldType::ftBlob)
        return flags;
    return flags | Qt::ItemIsEditable;
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TField* field = ColumnField(index.column());
    // A null field never has the editable flag, so field can be used below this test.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= rows_)
        return false;
    const QVariant current = data(index, Qt::EditRole);
    const QString text = value.toString();
    // Without this test, merely closing an editor would start an edit. It also leaves NULL as NULL
    // when the editor was empty.
    if ((current.isNull() && text.isEmpty()) || current.toString() == text)
        return true; // an editor closed without a change
    try {
        TDataSet& dataSet = field->DataSet();
        // Edit and SetFieldText work on the current record, so the move comes first. An error in
        // any of the three steps is shown and gives false, on which StoreEditor keeps its editor
        // open; a record already in edit state stays so.
        if (dataSet.CurrentRow() != index.row())
            dataSet.MoveTo(index.row());
        dataSet.Edit();
        SetFieldText(*field, text);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
        return false;
    }
    return true;
}

bool TDBGridModel::canFetchMore(const QModelIndex& parent) const
{
    TDataSet* dataSet = DataSet();
    // After a failed fetch the answer stays false until Rebuild clears the flag; otherwise a view,
    // which asks again as it scrolls, would repeat the error.
    return !fetchPaused_ && !parent.isValid() && dataSet && dataSet->Active() && !dataSet->AllFetched() &&
           !fetchFailed_;
}

void TDBGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    TDataSet* dataSet = DataSet();
    try {
        // With 100 records and a BufferChunks of 50 this passes 149, which counted from 0 is the
        // last of the next 50.
        dataSet->FetchTo(dataSet->RecordCount() + dataSet->BufferChunks() - 1);
    } catch (const std::exception& error) {
        fetchFailed_ = true;
        // Not from inside the view's own work: after the current event.
        QTimer::singleShot(0, this, [message = QString::fromStdString(error.what())] { ShowErrorBox(message); });
    }
    // Runs after a failure too, so that rows which arrived before the error are shown. If a
    // deRowsFetched event has already added them, it does nothing.
    AddFetchedRows();
}

void TDBGridModel::OnDataEvent(const TDataEventInfo& info)
{
    switch (info.Event) {
    case TDataEvent::deLayoutChange:
    case TDataEvent::deDataSetChange:
        Rebuild();
        break;
    case TDataEvent::deRowsFetched:
        AddFetchedRows();
        break;
    case TDataEvent::deRecordMove:
        emit CurrentRowChanged(info.Row);
        break;
    case TDataEvent::deStateChange:
        emit StateChanged();
        break;
    case TDataEvent::deDataChange:
        RowChanged(info.Row);
        break;
    case TDataEvent::deRowInserted:
        RowInserted(info.Row);
        break;
    case TDataEvent::deRowDeleted:
        RowDeleted(info.Row);
        break;
    case TDataEvent::deDestroying:
        break; // the data source follows with deDataSetChange
    }
}

void TDBGridModel::Rebuild()
{
    // The counts change inside the reset, so views drop their old indexes. An inactive data set
    // gives 0 rows and 0 columns. ColumnsRebuilt follows the end of the reset because the grid
    // then reads the new columns to set widths.
    beginResetModel();
    TDataSet* dataSet = DataSet();
    const bool active = dataSet && dataSet->Active();
    rows_ = active ? dataSet->RecordCount() : 0;
    columns_ = active ? dataSet->FieldCount() : 0;
    fetchFailed_ = false;
    titleColors_.clear();
    endResetModel();
    emit ColumnsRebuilt();
}

void TDBGridModel::AddFetchedRows()
{
    TDataSet* dataSet = DataSet();
    const int available = dataSet && dataSet->Active() ? dataSet->RecordCount() : 0;
    // Makes repeated calls harmless: with rows_ at 100 and 150 available, rows 100 to 149 are
    // inserted, and a second call finds nothing new.
    if (available <= rows_)
        return;
    beginInsertRows({}, rows_, available - 1);
    rows_ = available;
    endInsertRows();
}

void TDBGridModel::RowInserted(int row)
{
    // A row equal to rows_ is an append and allowed; a position beyond that does not fit the known
    // count, so everything is read again.
    if (row < 0 || row > rows_)
        return Rebuild();
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
}

void TDBGridModel::RowDeleted(int row)
{
    // Unlike an insert, a deletion at rows_ names no known row and leads to a rebuild.
    if (row < 0 || row >= rows_)
        return Rebuild();
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
}

void TDBGridModel::RowChanged(int row)
{
    if (rows_ == 0 || columns_ == 0)
        return;
    // A row out of range, such as -1, stands for the whole table: with 20 rows, 0 to 19 are
    // reported as changed.
    const int first = row >= 0 && row < rows_ ? row : 0;
    const int last = row >= 0 && row < rows_ ? row : rows_ - 1;
    emit dataChanged(index(first, 0), index(last, columns_ - 1));
}

} // namespace gui
