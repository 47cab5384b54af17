/*
 * Keeps a table view and a data set on the same row, and looks after column widths, the sort arrow
 * and the cell editor. Row moves travel both ways: a new current cell or a click goes through
 * MoveDataSet, and the model's CurrentRowChanged goes through FollowDataSet; each stops when the
 * rows already agree, which ends the loop. A column rebuild hides the arrow and sets the widths
 * again, from the held ones if the same fields came back. Typing in an editor starts the record's
 * edit, and Escape drops both.
 */
#include "DBGrid.h"

#include "DBFields.h"
#include "ErrorBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>

#include <algorithm>
#include <utility>

namespace gui {

namespace {

// Characters of the widest value a column of this kind can hold; 0 when
// that is not bounded (texts, floating point numbers, BLOBs).
int BoundedCharacters(const TField& field)
{
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
        return 6; // -32768
    case TFieldType::ftInteger:
        return 11; // -2147483648
    case TFieldType::ftLargeint:
        return 20; // -9223372036854775808
    case TFieldType::ftBCD:
        // Size 9 with Scale 2 gives 9 + 2 = 11, enough for -1234567.89; without decimals only the
        // sign is added. A Size of 0 counts as unbounded.
        return field.Size() > 0 ? field.Size() + (field.Scale() > 0 ? 2 : 1) : 0; // digits, sign and point
    case TFieldType::ftBoolean:
        return 5; // false
    case TFieldType::ftDate:
        return 10; // 2024-02-29
    case TFieldType::ftTime:
        return 13; // 13:05:00.2500
    case TFieldType::ftDateTime:
        return 24; // 2024-02-29 13:05:00.2500
    default:
        return 0;
    }
}

// Characters at most that the first rows of an unbounded column make it wide.
int MostCharacters(const TField& field)
{
    // A text of Size 2 still gets 4 characters and one of Size 200 gets 40; the other unbounded
    // kinds get 30.
    return field.DataType() == TFieldType::ftString ? std::clamp(field.Size(), 4, 40) : 30;
}

// The header draws Qt's ascending order as a downward arrow; the grid's arrow
// points up for ascending, so each order is the header's other one.
Qt::SortOrder HeaderOrder(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

constexpr int CellPadding = 12;
// A column is as wide as the longest of the first rows, up to what its field declares.
constexpr int WidthSampleRows = 200;
// Stands in for measured content when there are no rows to sample.
constexpr int EmptyColumnCharacters = 10;

// The widest of the characters numbers, dates and times are written with.
int WidestCharacter(const QFontMetrics& metrics)
{
    // In a proportional font these characters differ in width, so DefaultColumnWidth multiplies
    // the widest by the character count instead of reading values.
    int widest = 0;
    for (const QChar c : QStringLiteral("0123456789-+:. eE"))
        widest = std::max(widest, metrics.horizontalAdvance(c));
    return widest;
}

// The row numbers down the grid's side, as wide as the widest of the first
// and the last number needs: only those two are measured, not hundreds of
// rows at every reopening.
class TRowNumberHeader : public QHeaderView {
public:
    explicit TRowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

    QSize sizeHint() const override
    {
        if (count() == 0)
            return QHeaderView::sizeHint();
        // The model numbers rows upward from 1, so the last number has the most digits: for 1,000
        // rows, "1" and "1000" are measured.
        return sectionSizeFromContents(logicalIndex(0)).expandedTo(sectionSizeFromContents(logicalIndex(count() - 1)));
    }
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDBGridModel(this))
{
    // Comes first because the section size and resize mode set below belong to whichever header is
    // in place.
    setVerticalHeader(new TRowNumberHeader(this));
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
    connect(model_, &TDBGridModel::ColumnsRebuilt, this,
            [this] { horizontalHeader()->setSortIndicatorShown(false); });
    connect(model_, &TDBGridModel::CurrentRowChanged, this, &TDBGrid::FollowDataSet);
    // setModel creates the selection model, so this has to follow it; another setModel call would
    // bring a new selection model without this connection.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { MoveDataSet(current); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::TitleClick);
    // The data set is moved before CellClick goes out, so that a listener finds it on the clicked
    // row.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        MoveDataSet(index);
        emit CellClick(index.column());
    });
}

void TDBGrid::SetSortArrow(int column, Qt::SortOrder order)
{
    // The header holds the reversed order; SortArrowOrder reverses it back, so a caller reads the
    // order it set.
    horizontalHeader()->setSortIndicator(column, HeaderOrder(order));
    horizontalHeader()->setSortIndicatorShown(true);
}

Qt::SortOrder TDBGrid::SortArrowOrder() const
{
    return HeaderOrder(horizontalHeader()->sortIndicatorOrder());
}

int TDBGrid::SortArrowColumn() const
{
    const QHeaderView* header = horizontalHeader();
    // A hidden arrow keeps its section number in the header, so visibility has to be tested first.
    return header->isSortIndicatorShown() ? header->sortIndicatorSection() : -1;
}

void TDBGrid::SetDataSource(TDataSource* dataSource)
{
    model_->SetDataSource(dataSource);
}

// Bounded kinds reserve room for their widest value without reading a row; the others measure the
// display text of up to 200 rows, capped by MostCharacters. The cap holds for the content, not for
// the title: with a cap of 320 pixels, content of 500 and a title of 350, the result is 350 + 12 =
// 362.
int TDBGrid::DefaultColumnWidth(int column) const
{
    TField* field = model_->ColumnField(column);
    if (!field)
        return horizontalHeader()->defaultSectionSize();
    const QFontMetrics cells = fontMetrics();
    const int title =
        horizontalHeader()->fontMetrics().horizontalAdvance(QString::fromStdString(field->DisplayLabel()));
    if (const int characters = BoundedCharacters(*field))
        return std::max(title, WidestCharacter(cells) * characters) + CellPadding;
    const int most = cells.horizontalAdvance(QLatin1Char('0')) * MostCharacters(*field);
    int content = 0;
    const int sampled = std::min(model_->rowCount(), WidthSampleRows);
    for (int row = 0; row < sampled; ++row)
        content = std::max(content, cells.horizontalAdvance(model_->index(row, column).data().toString()));
    // The cap still applies: a text field of Size 4 gets room for 4 characters here, not 10.
    if (sampled == 0)
        content = cells.horizontalAdvance(QLatin1Char('0')) * EmptyColumnCharacters;
    return std::max(title, std::min(content, most)) + CellPadding;
}

QWidget* TDBGrid::OpenEditor() const
{
    // The state is tested first because indexWidget would also return a widget placed permanently
    // in a cell.
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

bool TDBGrid::StoreEditor()
{
    QWidget* editor = OpenEditor();
    if (!editor)
        return true;
    // The editor's user property holds its text, as the item delegate reads it.
    const QVariant text = editor->property(editor->metaObject()->userProperty().name());
    // Storing goes straight through the model instead of the view's commit, because the result
    // decides whether the editor may close.
    if (!model_->setData(currentIndex(), text, Qt::EditRole)) {
        editor->setFocus();
        return false;
    }
    // The text is stored by now, so this only closes; NoHint keeps the view from opening a
    // neighbouring cell's editor.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The base class opens the editor and installs the delegate's filter. Qt runs the filter
    // installed last first, so this grid's filter has to be added afterwards.
    const bool opened = QTableView::edit(index, trigger, event);
    if (QWidget* editor = opened ? indexWidget(index) : nullptr)
        editor->installEventFilter(this);   // before the delegate's: Escape is ours
    // textEdited reports the user's typing but not setText, so filling the editor with the cell's
    // value starts no edit. The dsBrowse test keeps later keys from calling Edit again.
    if (auto* editor = qobject_cast<QLineEdit*>(opened ? indexWidget(index) : nullptr))
        connect(editor, &QLineEdit::textEdited, this, Guarded([this] {
                    TDataSet* dataSet = model_->DataSet();
                    if (dataSet && dataSet->Active() && dataSet->State() == TDataSetState::dsBrowse)
                        dataSet->Edit();
                }));
    return opened;
}

void TDBGrid::DiscardEditor()
{
    if (QWidget* editor = OpenEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TDBGrid::Editing() const
{
    const TDataSet* dataSet = model_->DataSet();
    // This is about the record, not the cell: it holds in edit or insert state even with no editor
    // open.
    return dataSet && dataSet->Active() &&
           (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
}

void TDBGrid::CancelRecordEdit()
{
    // The editor goes first, so its text is gone before the record is restored. If nothing was
    // typed, the record may still be in browse state and Cancel is skipped.
    DiscardEditor();
    if (Editing())
        model_->DataSet()->Cancel();
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // Handles Escape when the grid itself has the focus; an open editor's Escape arrives in
    // eventFilter. Outside edit and insert state the key keeps its usual meaning.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Editing()) {
        Guarded([this] { CancelRecordEdit(); })();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == OpenEditor()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            Guarded([this] { CancelRecordEdit(); })();
            // Returning true keeps Escape from the delegate's filter and from the editor, which
            // may already be closed.
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::HoldColumnWidths()
{
    keptColumns_.clear();
    for (int column = 0; column < ColumnCount(); ++column)
        keptColumns_.push_back({ColumnFieldName(column), columnWidth(column)});
    widthsKept_ = false;
}

bool TDBGrid::ReleaseColumnWidths()
{
    keptColumns_.clear();
    // Reading the answer also resets it, so a second release without a new hold gives false.
    return std::exchange(widthsKept_, false);
}

// All or nothing: the count and each name in order must match before any width is set, so held ID,
// NAME restores nothing onto NAME, ID. A mismatch leaves the held widths in place, so a rebuild
// with no columns while the data set is closed does not lose them for the reopening.
bool TDBGrid::RestoreKeptWidths()
{
    if (keptColumns_.empty() || static_cast<int>(keptColumns_.size()) != ColumnCount())
        return false;
    for (int column = 0; column < ColumnCount(); ++column)
        if (keptColumns_[column].FieldName != ColumnFieldName(column))
            return false;
    for (int column = 0; column < ColumnCount(); ++column)
        setColumnWidth(column, keptColumns_[column].Width);
    return true;
}

void TDBGrid::ApplyDefaultWidths()
{
    widthsKept_ = RestoreKeptWidths();
    if (!widthsKept_)
        for (int column = 0; column < ColumnCount(); ++column)
            setColumnWidth(column, DefaultColumnWidth(column));
    // The model's reset cleared the view's current cell, so the data set's row is made current
    // again.
    if (TDataSet* dataSet = model_->DataSet(); dataSet && dataSet->CurrentRow() >= 0)
        FollowDataSet(dataSet->CurrentRow());
}

void TDBGrid::FollowDataSet(int row)
{
    if (row < 0 || row >= model_->rowCount() || currentIndex().row() == row)
        return;
    // Keeps the user's column; with no current cell, column() is -1 and column 0 is taken.
    const int column = std::max(currentIndex().column(), 0);
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::MoveDataSet(const QModelIndex& current)
{
    TDataSet* dataSet = model_->DataSet();
    // Comparing the rows stops the echo when FollowDataSet has just made this row current.
    if (current.isValid() && dataSet && dataSet->Active() && dataSet->CurrentRow() != current.row())
        dataSet->MoveTo(current.row());
}

} // namespace gui
