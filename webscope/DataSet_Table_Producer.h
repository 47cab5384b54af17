#pragma once
// A table producer: renders a data set's rows, from its current record to the
// last, as one HTML table whose columns are the data set's fields.

#include "Text_Pieces.h"

#include <functional>
#include <string>
#include <vector>

class TDataSet;
class TField;

namespace webscope {

class TDataSetTableProducer;

// Attributes a cell handler may give one cell; empty ones are not written.
struct TCellAttributes {
    std::string BgColor;
    std::string Align;
    std::string VAlign;
    std::string CustomAttrs;
};

using TCreateContentEvent = std::function<void(TDataSetTableProducer& Sender, bool& Continue)>;
// CellRow is 0 for the title row, 1, 2, ... for the data rows.
using TFormatCellEvent = std::function<void(TDataSetTableProducer& Sender, int CellRow, int CellColumn,
                                            TCellAttributes& Attributes, std::string& CellData)>;

struct THTMLTableColumn {
    std::string FieldName;
    std::string Title;
};

class TDataSetTableProducer {
public:
    TDataSet* DataSet = nullptr;
    int Border = 1;               // below 0: no border attribute
    int MaxRows = -1;             // rows shown at most; below 0: all
    TCreateContentEvent OnCreateContent;
    TFormatCellEvent OnFormatCell;

    const std::vector<THTMLTableColumn>& Columns() const { return FColumns; }
    // Drops the columns and lays them out anew from the data set's fields.
    void RebuildColumns();

    // The table, or empty when the data set is closed or OnCreateContent declines.
    TTextPieces Content();
    // Whether the last Content left rows beyond MaxRows unshown.
    bool RowsLeft() const { return FRowsLeft; }

private:
    // Appends the cell holding FCellData, as the handler formats it.
    void AppendCell(std::string& html, const char* tag, int row, int column);
    void AppendRows(TTextPieces& table, std::string& chunk);

    std::vector<THTMLTableColumn> FColumns;
    std::vector<const TField*> FFields; // the data set's field of each column, if any
    bool FRowsLeft = false;
    // Reused from cell to cell: a table of many rows allocates little.
    std::string FCellData;
    TCellAttributes FAttributes;
};

} // namespace webscope
