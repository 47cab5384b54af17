#pragma once
// The data grid: a table view over a TDBGridModel. Its current row follows
// the data set's current row and the other way round; columns get default
// widths from their titles and types (first rows, for texts) whenever they
// are rebuilt; a window may set column widths and title colours and hears
// of title and cell clicks.

#include "DBGridModel.h"

#include <QTableView>

#include <vector>

namespace gui {

class TDBGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDBGrid(QWidget* parent = nullptr);

    // Binds the grid to a data source (nullptr: none). The data source must
    // outlive the binding.
    void SetDataSource(TDataSource* dataSource);
    TDataSource* DataSource() const { return model_->DataSource(); }
    TDBGridModel& GridModel() const { return *model_; }

    int ColumnCount() const { return model_->columnCount(); }
    QString ColumnFieldName(int column) const { return model_->ColumnFieldName(column); }
    int ColumnWidth(int column) const { return columnWidth(column); }
    void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }
    QColor TitleColor(int column) const { return model_->TitleColor(column); }
    void SetTitleColor(int column, const QColor& color) { model_->SetTitleColor(column, color); }
    // An up or down arrow in one column's title, until the columns are rebuilt.
    void SetSortArrow(int column, Qt::SortOrder order);
    // The column whose title shows the arrow, -1 when none does.
    int SortArrowColumn() const;
    // The order the arrow shows.
    Qt::SortOrder SortArrowOrder() const;

    // The width a column gets when the columns are rebuilt: room for its
    // title and for the widest value its type can hold (numbers, dates,
    // times), or for the longest of its first rows up to a limit (texts).
    int DefaultColumnWidth(int column) const;
    // From HoldColumnWidths to ReleaseColumnWidths (a reopening of the same
    // data set, refiltered, say), a rebuild that brings back the same columns
    // gives them the widths they had when held. Release answers whether the
    // last rebuild did.
    void HoldColumnWidths();
    bool ReleaseColumnWidths();

    // The cell editor that is open, nullptr when none is.
    QWidget* OpenEditor() const;
    // Writes the open editor's text into its field and closes it. When the
    // field refuses the text, the error is shown, the editor stays open with
    // the text and the result is false. True when no editor is open.
    bool StoreEditor();
    // Closes the open editor and drops its text.
    void DiscardEditor();
    // Escape's work: drops the open editor's text and cancels the current
    // record's edit or insert, as the navigator's Cancel does.
    void CancelRecordEdit();

signals:
    // A column title was clicked.
    void TitleClick(int column);
    // A cell was clicked (after the data set moved to its row).
    void CellClick(int column);

protected:
    // An editor that opens puts the data set in edit state at the first key
    // typed into it, as typing into the field view does.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Editing() const;
    void ApplyDefaultWidths();
    void FollowDataSet(int row);
    void MoveDataSet(const QModelIndex& current);

    // The columns and widths held.
    struct TKeptColumn {
        QString FieldName;
        int Width;
    };
    std::vector<TKeptColumn> keptColumns_; // empty: none held
    bool widthsKept_ = false;
    bool RestoreKeptWidths();

    TDBGridModel* model_;
};

} // namespace gui
