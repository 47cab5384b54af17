/*
 * Serves one kept row as a data set; InternalOpen copies it into the row store.
 */
#include "ReturnedRow.h"

TReturnedRow::TReturnedRow(std::vector<TFieldDef> fields, TRowStore row)
    : FFieldDefs(std::move(fields)), FRow(std::move(row))
{
    Open();
}

TReturnedRow::~TReturnedRow()
{
    Close();
}

std::vector<TDataSet::TFieldDef> TReturnedRow::InternalOpen()
{
    RowStore() = FRow;
    return FFieldDefs;
}
