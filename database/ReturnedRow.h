#pragma once
// A data set over the one row of values a statement returned when it was
// executed (EXECUTE PROCEDURE's output parameters, RETURNING): it holds
// that row and needs no connection or transaction to be shown.

#include "DataSet.h"

class TReturnedRow : public TDataSet {
public:
    // `row` holds one row in the formats of `fields`. Opens at once.
    TReturnedRow(std::vector<TFieldDef> fields, TRowStore row);
    ~TReturnedRow() override;

protected:
    std::vector<TFieldDef> InternalOpen() override;
    void InternalClose() override {}
    bool InternalFetch(int, TRowStore&) override { return false; }

private:
    std::vector<TFieldDef> FFieldDefs;
    TRowStore FRow;
};
