#include "DBGrid.h"

#include "DBFields.h"

#include <QHeaderView>
#include <QMetaProperty>

#include <algorithm>

namespace gui {

namespace {

// Characters a column shows by default, by the kind of its field.
int DefaultCharacters(const TField& field)
{
    switch (field.DataType()) {
    case TFieldType::ftString:
        return std::clamp(field.Size(), 4, 40);
    case TFieldType::ftSmallint:
        return 6;
    case TFieldType::ftInteger:
        return 11;
    case TFieldType::ftLargeint:
    case TFieldType::ftBCD:
    case TFieldType::ftFloat:
        return 16;
    case TFieldType::ftBoolean:
        return 5;
    case TFieldType::ftDate:
        return 10;
    case TFieldType::ftTime:
        return 13;
    case TFieldType::ftDateTime:
        return 24;
    case TFieldType::ftMemo:
        return 30;
    case TFieldType::ftBlob:
    case TFieldType::ftUnknown:
        break;
    }
    return 8;
}

constexpr int CellPadding = 12;
// A column is as wide as the longest of the first rows, up to what its field declares.
constexpr int WidthSampleRows = 200;
constexpr int EmptyColumnCharacters = 10;

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDBGridModel(this))
{
    setModel(model_);
    // Only cells the model marks editable (a table component's) open an editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);

    connect(model_, &TDBGridModel::ColumnsRebuilt, this, &TDBGrid::ApplyDefaultWidths);
    connect(model_, &TDBGridModel::CurrentRowChanged, this, &TDBGrid::FollowDataSet);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { MoveDataSet(current); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::TitleClick);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        MoveDataSet(index);
        emit CellClick(index.column());
    });
}

void TDBGrid::SetDataSource(TDataSource* dataSource)
{
    model_->SetDataSource(dataSource);
}

int TDBGrid::DefaultColumnWidth(int column) const
{
    TField* field = model_->ColumnField(column);
    if (!field)
        return horizontalHeader()->defaultSectionSize();
    const QFontMetrics cells = fontMetrics();
    const int declared = cells.horizontalAdvance(QLatin1Char('0')) * DefaultCharacters(*field);
    int content = 0;
    const int sampled = std::min(model_->rowCount(), WidthSampleRows);
    for (int row = 0; row < sampled; ++row)
        content = std::max(content, cells.horizontalAdvance(model_->index(row, column).data().toString()));
    if (sampled == 0)
        content = cells.horizontalAdvance(QLatin1Char('0')) * EmptyColumnCharacters;
    const int title =
        horizontalHeader()->fontMetrics().horizontalAdvance(QString::fromStdString(field->DisplayLabel()));
    return std::max(title, std::min(content, declared)) + CellPadding;
}

QWidget* TDBGrid::OpenEditor() const
{
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

bool TDBGrid::StoreEditor()
{
    QWidget* editor = OpenEditor();
    if (!editor)
        return true;
    // The editor's user property holds its text, as the item delegate reads it.
    const QVariant text = editor->property(editor->metaObject()->userProperty().name());
    if (!model_->setData(currentIndex(), text, Qt::EditRole)) {
        editor->setFocus();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TDBGrid::DiscardEditor()
{
    if (QWidget* editor = OpenEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TDBGrid::ApplyDefaultWidths()
{
    for (int column = 0; column < ColumnCount(); ++column)
        setColumnWidth(column, DefaultColumnWidth(column));
    if (TDataSet* dataSet = model_->DataSet(); dataSet && dataSet->CurrentRow() >= 0)
        FollowDataSet(dataSet->CurrentRow());
}

void TDBGrid::FollowDataSet(int row)
{
    if (row < 0 || row >= model_->rowCount() || currentIndex().row() == row)
        return;
    const int column = std::max(currentIndex().column(), 0);
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::MoveDataSet(const QModelIndex& current)
{
    TDataSet* dataSet = model_->DataSet();
    if (current.isValid() && dataSet && dataSet->Active() && dataSet->CurrentRow() != current.row())
        dataSet->MoveTo(current.row());
}

} // namespace gui
