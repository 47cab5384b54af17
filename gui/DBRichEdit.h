#pragma once
// The field view: a plain text box that shows one field of the current row
// of a data source's data set and follows the row as it moves. When the data
// set can be modified, typing puts it in edit state and writes the text into
// the field; the navigator's Post (or a move to another row) stores it.

#include "DataSource.h"

#include <QPlainTextEdit>

#include <string>

namespace gui {

class TDBRichEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TDBRichEdit(QWidget* parent = nullptr);

    // The data source must outlive the binding; nullptr unbinds.
    void SetDataSource(TDataSource* dataSource);
    TDataSource* DataSource() const { return dataSource_; }

    // The name of the field shown; empty shows nothing.
    const std::string& DataField() const { return dataField_; }
    void SetDataField(const std::string& name);

    // The field shown, nullptr when there is none (no name, data set closed,
    // no such field).
    TField* Field() const;

private:
    void OnDataEvent(const TDataEventInfo& info);
    // Shows the field's value and whether it can be edited.
    void LoadFromField();
    void WriteToField();

    TDataSource* dataSource_ = nullptr;
    TSubscription subscription_;
    std::string dataField_;
    bool loading_ = false;
    bool writing_ = false;
};

} // namespace gui
