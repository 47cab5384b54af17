/*
 * Renders a data set as one HTML table, built in chunks that pass to the result when full. Content
 * sets the order: columns, the OnCreateContent handler, the field lookup, the title row, then
 * AppendRows, which moves the data set's own cursor forward and does not put it back. Title and
 * data cells both go through AppendCell, with the cell's text and attributes held in members that
 * the format handler may change before they are written.
 */
#include "DataSet_Table_Producer.h"

#include "DataSet.h"

namespace webscope {
namespace {

void AppendAttribute(std::string& html, const char* name, const std::string& value)
{
    if (!value.empty())
        html.append(" ").append(name).append("=\"").append(value).append("\"");
}

// Field names are matched exactly: delimited names may differ in case only.
const TField* FieldNamed(const TDataSet& dataSet, const std::string& name)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (dataSet.Fields(i).FieldName() == name)
            return &dataSet.Fields(i);
    return nullptr;
}

constexpr size_t kChunkSize = 60 * 1024;

// Room for a chunk and the row that ends it.
std::string NewChunk()
{
    std::string chunk;
    chunk.reserve(kChunkSize + 4096);
    return chunk;
}

} // namespace

void TDataSetTableProducer::RebuildColumns()
{
    FColumns.clear();
    if (!DataSet || !DataSet->Active())
        return;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField& field = DataSet->Fields(i);
        FColumns.push_back({field.FieldName(), field.DisplayLabel()});
    }
}

void TDataSetTableProducer::AppendCell(std::string& html, const char* tag, int row, int column)
{
    // Starts afresh so that what a handler set for the previous cell does not carry over.
    FAttributes = TCellAttributes();
    if (OnFormatCell)
        OnFormatCell(*this, row, column, FAttributes, FCellData);
    html.append("<").append(tag);
    AppendAttribute(html, "BgColor", FAttributes.BgColor);
    AppendAttribute(html, "Align", FAttributes.Align);
    AppendAttribute(html, "VAlign", FAttributes.VAlign);
    if (!FAttributes.CustomAttrs.empty())
        html.append(" ").append(FAttributes.CustomAttrs);
    html.append(">").append(FCellData).append("</").append(tag).append(">");
}

// The rows are written into chunks of about kChunkSize bytes, each of which
// the table takes over whole.
void TDataSetTableProducer::AppendRows(TTextPieces& table, std::string& chunk)
{
    for (int row = 1; !DataSet->Eof(); ++row) {
        // Eof was checked first, so a further row really exists here. With MaxRows 10, ten rows
        // are written and row 11 only sets the flag.
        if (MaxRows >= 0 && row > MaxRows) {
            FRowsLeft = true;
            break;
        }
        chunk += "<TR>";
        for (size_t c = 0; c < FFields.size(); ++c) {
            // A column without a field still gets an empty cell, which keeps later cells under
            // their titles.
            if (FFields[c])
                FCellData = FFields[c]->DisplayText();
            else
                FCellData.clear();
            AppendCell(chunk, "TD", row, int(c));
        }
        chunk += "</TR>\r\n";
        if (chunk.size() >= kChunkSize) {
            table += std::move(chunk);
            // A moved-from string has no content to rely on, so the next row starts in a new one.
            chunk = NewChunk();
        }
        DataSet->Next();
    }
}

TTextPieces TDataSetTableProducer::Content()
{
    FRowsLeft = false;
    // Laid out before the handler runs, so that it finds the columns in place.
    if (DataSet && DataSet->Active() && FColumns.empty())
        RebuildColumns();
    bool proceed = true;
    if (OnCreateContent)
        OnCreateContent(*this, proceed);
    // Checked after the handler, which can close or replace the data set.
    if (!proceed || !DataSet || !DataSet->Active())
        return {};

    // Looked up once per table rather than once per cell; the order follows FColumns, so one index
    // serves both.
    FFields.clear();
    for (const THTMLTableColumn& column : FColumns)
        FFields.push_back(FieldNamed(*DataSet, column.FieldName));

    TTextPieces table;
    std::string chunk = NewChunk();
    chunk += "<Table";
    if (Border >= 0)
        chunk += " Border=" + std::to_string(Border);
    chunk += ">\r\n<TR>";
    for (size_t c = 0; c < FColumns.size(); ++c) {
        FCellData = FColumns[c].Title;
        AppendCell(chunk, "TH", 0, int(c));
    }
    chunk += "</TR>\r\n";
    // In another state the table consists of its title row alone.
    if (DataSet->State() == TDataSetState::dsBrowse)
        AppendRows(table, chunk);
    chunk += "</Table>";
    table += std::move(chunk);
    return table;
}

} // namespace webscope
