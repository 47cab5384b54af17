/*
 * Ties a text box to one field in both directions. Data events lead to LoadFromField, and typing
 * goes through textChanged to WriteToField; loading_ and writing_ keep one direction from setting
 * off the other. Field() looks the field up at each use, so no field pointer is kept across a
 * reopen.
 */
#include "DBRichEdit.h"

#include "ErrorBox.h"
#include "FieldText.h"

#include <QScopedValueRollback>

namespace gui {

TDBRichEdit::TDBRichEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, Guarded([this] {
                // setPlainText emits textChanged as well; without this check, showing another row
                // would write to its field.
                if (loading_)
                    return;
                try {
                    WriteToField();
                } catch (...) {
                    // After a failed write the box shows the field's value again before the error
                    // is reported.
                    LoadFromField();
                    throw;
                }
            }));
    LoadFromField();
}

void TDBRichEdit::SetDataSource(TDataSource* dataSource)
{
    subscription_.Reset();
    dataSource_ = dataSource;
    if (dataSource_)
        subscription_ = dataSource_->Subscribe([this](const TDataEventInfo& info) { OnDataEvent(info); });
    LoadFromField();
}

void TDBRichEdit::SetDataField(const std::string& name)
{
    dataField_ = name;
    LoadFromField();
}

TField* TDBRichEdit::Field() const
{
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    if (dataField_.empty() || !dataSet || !dataSet->Active())
        return nullptr;
    return dataSet->FindField(dataField_);
}

void TDBRichEdit::OnDataEvent(const TDataEventInfo& info)
{
    if (writing_ || info.Event == TDataEvent::deRowsFetched || info.Event == TDataEvent::deDestroying)
        return;
    LoadFromField();
}

void TDBRichEdit::LoadFromField()
{
    TField* field = Field();
    const QString text = field ? FieldDisplayText(field->DisplayText()) : QString();
    setReadOnly(!field || !field->DataSet().CanModify() || field->DataType() == TFieldType::ftBlob);
    // Setting equal text again would reset the cursor and the undo history.
    if (text == toPlainText())
        return;
    loading_ = true;
    setPlainText(text);
    loading_ = false;
}

void TDBRichEdit::WriteToField()
{
    TField* field = Field();
    if (!field || isReadOnly())
        return;
    // The data set's notices of this change must not load the old value back.
    const QScopedValueRollback<bool> writing(writing_, true);
    TDataSet& dataSet = field->DataSet();
    // In edit or insert state the row already takes changes.
    if (dataSet.State() == TDataSetState::dsBrowse)
        dataSet.Edit();
    SetFieldText(*field, toPlainText());
}

} // namespace gui
