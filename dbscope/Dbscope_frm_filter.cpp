// The window's filtering, sorting and counting: the select it shows, the
// filter's reopening on the background job, the title clicks and the count.
#include "Dbscope_frm.h"

#include "SelectBuilder.h"
#include "SortMark.h"

namespace {

// All columns of the table, with the filter's condition.
TSelectBuilder TableSelect(const std::string& table, const TTableFilter& filter)
{
    // Only the condition's text goes into the select; the filter's values travel apart from it, so
    // whoever runs the select must also pass the values of the same filter.
    TSelectBuilder select;
    select.Table = table;
    select.Condition = filter.Condition;
    return select;
}

} // namespace

// Opens the table unsorted: the select comes straight from TableSelect, and SortedField is emptied
// so that a later ApplyFilter does not bring back the previous table's order.
void TForm1::OpenTableQuery(const std::string& Table)
{
    DBRichEdit1->SetDataField("");
    SortedField.clear();
    const TTableFilter filter = FilterBar->CurrentFilter();
    ReopenQueryFiltered(filter, TableSelect(Table, filter).SelectSql());
}

// SortSuffix holds the direction of the next click, not of this one. From an empty suffix the
// first click sorts ascending and stores "desc", the second sorts descending and empties it, the
// third is ascending again. The sort members are set first because ShownSelect reads them.
void TForm1::SortQueryBy(const std::string& field, bool descending)
{
    SortedField = field;
    SortedDescending = descending;
    SortSuffix = descending ? "" : "desc";
    ReopenQueryFiltered(FilterBar->CurrentFilter(), ShownSelect().SelectSql());
}

void TForm1::DBGrid1TitleClick(int Column)
{
    // The filter's worker uses the same data module, so it has to stop before this thread sorts or
    // reopens anything.
    FilterReopen->Stop();
    // A filter stopped just now leaves no columns to sort by.
    if (Column >= DBGrid1->ColumnCount() || !DBGrid1->StoreEditor())
        return;
    const std::string fieldName = DBGrid1->ColumnFieldName(Column).toStdString();
    CopyToClipboard(fieldName);
    const int position = Column;
    if (Allow_Edits_CheckBox->isChecked()) {
        Child_DataModule.IBTable1->SetIndexFieldNames(fieldName);
        MarkSortedTitle(*DBGrid1, position, false);
    } else {
        SortQueryBy(fieldName, !SortSuffix.empty());
        MarkSortedTitle(*DBGrid1, position, SortedDescending);
    }
    ApplyColumnWidths();
}

TSelectBuilder TForm1::ShownSelect() const
{
    TSelectBuilder select = TableSelect(CurrentTable, FilterBar->CurrentFilter());
    const bool tableMode = Allow_Edits_CheckBox->isChecked();
    const std::string& field = tableMode ? Child_DataModule.IBTable1->IndexFieldNames() : SortedField;
    if (field.empty())
        return select;
    select.OrderFields = {field};
    // The query's title clicks write an ascending sort as "order by F " (a blank at the end).
    select.Spelling = tableMode ? TSortSpelling::DescBetweenBlanks : TSortSpelling::BlankAfterField;
    // SortedDescending may still be true from query mode, so it counts only there; table mode
    // sorts ascending.
    select.Direction = !tableMode && SortedDescending ? TSortDirection::Descending : TSortDirection::Ascending;
    return select;
}

void TForm1::FillFilterColumns()
{
    if (const TDataSet* dataSet = DBGrid1->GridModel().DataSet())
        FilterBar->FillColumns(*dataSet);
}

// The order matters: the timer and a running job stop first, then table edits are committed, and
// only then does a new job take over the data set.
void TForm1::ApplyFilter()
{
    FilterTimer->stop();
    FilterReopen->Stop();
    TDataSource* source = DBGrid1->DataSource();
    if (CurrentTable.empty() || !source || !source->DataSet() || !DBGrid1->StoreEditor())
        return;
    // Held before the commit of table-mode edits, which closes the table.
    DBGrid1->HoldColumnWidths();
    try {
        // When this throws, no job starts and FilterFinished will not run, so the held widths are
        // released here.
        KeepTableEdits();
    } catch (...) {
        DBGrid1->ReleaseColumnWidths();
        throw;
    }
    StatusBar1->clearMessage();
    DBRichEdit1->SetDataField("");
    // The worker must not touch widgets, so the filter, the mode and the select are read here and
    // copied into the job. The text is copied too, so an error message quotes what was filtered by
    // even if the user has typed on.
    const TTableFilter filter = FilterBar->CurrentFilter();
    const bool tableMode = Allow_Edits_CheckBox->isChecked();
    const std::string select = ShownSelect().SelectSql();
    const QString text = Filter_Edit->text();
    FilterReopen->Start(
        *source, *Child_DataModule.IBDatabase_Basic,
        {[this, filter, tableMode, select] {
             if (tableMode)
                 ReopenTableFiltered(filter);
             else
                 ReopenQueryFiltered(filter, select);
         },
         [this] {
             StatusBar1->showMessage(QStringLiteral("Filtering…"));
             DBGrid1->setCursor(Qt::BusyCursor);
         },
         [this, text](std::exception_ptr error, bool stopped) { FilterFinished(text, error, stopped); }});
}

// The error of a stopped job is not shown, as it says nothing about the filter. The stored widths
// are applied only when the grid did not keep its own.
void TForm1::FilterFinished(const QString& text, std::exception_ptr error, bool stopped)
{
    DBGrid1->unsetCursor();
    StatusBar1->clearMessage();
    const bool widthsKept = DBGrid1->ReleaseColumnWidths();
    if (error && !stopped) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            StatusBar1->showMessage(QStringLiteral("The filter cannot use \"%1\": %2")
                                        .arg(text, QString::fromStdString(e.what()).simplified()));
        }
    }
    FillFilterColumns();
    ShowSortMark();
    if (!widthsKept)
        ApplyColumnWidths();
}

void TForm1::ReopenTableFiltered(const TTableFilter& filter)
{
    // Condition and values change together while the table is closed, so Open runs with a matching
    // pair.
    TIBTable& table = *Child_DataModule.IBTable1;
    table.Close();
    table.SetFilter(filter.Condition);
    table.SetSelectParams(filter.Params);
    table.Open();
}

void TForm1::ReopenQueryFiltered(const TTableFilter& filter, const std::string& select)
{
    Child_DataModule.IBQuery_Basic->SetSelectParams(filter.Params);
    Child_DataModule.OpenQuery(select);
}

void TForm1::ShowSortMark()
{
    const bool tableMode = Allow_Edits_CheckBox->isChecked();
    const std::string field = tableMode ? Child_DataModule.IBTable1->IndexFieldNames() : SortedField;
    if (!field.empty())
        MarkSortedField(*DBGrid1, field, !tableMode && SortedDescending);
}

void TForm1::CountRowsClick()
{
    if (RowCountStatus->Running()) {
        RowCountStatus->Cancel();
        return;
    }
    if (CurrentTable.empty() || !DBGrid1->DataSource())
        return;
    const TIBDatabase& database = *Child_DataModule.IBDatabase_Basic;
    const TTableFilter filter = FilterBar->CurrentFilter();
    // TableSelect is enough here, since an order has no effect on the number of rows.
    RowCountStatus->Start(database.DatabaseName(), database.UserName(),
                          TableSelect(CurrentTable, filter).CountSql(), filter.Values());
}
