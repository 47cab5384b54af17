#pragma once
// A table model over the data set of a data source: one column per field,
// rows read from the database only as the view asks for more (in the data
// set's chunks), NULL shown apart from an empty text, title colours set by
// the window. It follows the data set through the data source's events.

#include "DataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QMap>

class TField;

namespace gui {

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDBGridModel(QObject* parent = nullptr);
    ~TDBGridModel() override;

    // The data source must outlive the binding; nullptr unbinds.
    void SetDataSource(TDataSource* dataSource);
    TDataSource* DataSource() const { return dataSource_; }
    TDataSet* DataSet() const;

    // The field shown in a column, nullptr for a column that does not exist.
    TField* ColumnField(int column) const;
    QString ColumnFieldName(int column) const;

    // Title colours last until the columns are rebuilt (the data set reopens).
    void SetTitleColor(int column, const QColor& color);
    QColor TitleColor(int column) const; // invalid when none is set

    // What a NULL cell shows (in the placeholder colour, in italics).
    static QString NullText();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells are editable when the data set can be modified (a table component).
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves to the row, puts the data set in edit state and sets the field; an
    // error goes to the error box. An emptied cell of a non-text field is NULL.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Reads the next chunk. A read error is shown in the error box once the
    // current event is over, and no more rows are asked for until the data
    // set is opened again.
    void fetchMore(const QModelIndex& parent) override;
    // The rest of the data set's rows cannot be read (its reading was stopped
    // on the server): no more are asked for until it is opened again.
    void StopFetching() { fetchFailed_ = true; }
    // While paused no rows are asked for (another thread uses the connection).
    void SetFetchingPaused(bool paused) { fetchPaused_ = paused; }

signals:
    // The columns were rebuilt from the data set's fields (opened, closed, other data set).
    void ColumnsRebuilt();
    // The data set's current row changed (-1: none).
    void CurrentRowChanged(int row);
    // The data set's state changed (browse, edit, insert, inactive).
    void StateChanged();

private:
    void OnDataEvent(const TDataEventInfo& info);
    void Rebuild();
    void AddFetchedRows();
    void RowInserted(int row);
    void RowDeleted(int row);
    void RowChanged(int row);

    TDataSource* dataSource_ = nullptr;
    TSubscription subscription_;
    int rows_ = 0;
    int columns_ = 0;
    bool fetchFailed_ = false;
    bool fetchPaused_ = false;
    QMap<int, QColor> titleColors_;
};

} // namespace gui
