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

void TDataSetTableProducer::AppendCell(TTextPieces& html, const char* tag, int row, int column,
                                       std::string cellData)
{
    TCellAttributes attributes;
    if (OnFormatCell)
        OnFormatCell(*this, row, column, attributes, cellData);
    std::string cell = std::string("<") + tag;
    AppendAttribute(cell, "BgColor", attributes.BgColor);
    AppendAttribute(cell, "Align", attributes.Align);
    AppendAttribute(cell, "VAlign", attributes.VAlign);
    if (!attributes.CustomAttrs.empty())
        cell.append(" ").append(attributes.CustomAttrs);
    cell.append(">").append(cellData).append("</").append(tag).append(">");
    html += std::move(cell);
}

TTextPieces TDataSetTableProducer::Content()
{
    FRowsLeft = false;
    if (DataSet && DataSet->Active() && FColumns.empty())
        RebuildColumns();
    bool proceed = true;
    if (OnCreateContent)
        OnCreateContent(*this, proceed);
    if (!proceed || !DataSet || !DataSet->Active())
        return {};

    std::vector<const TField*> fields;
    for (const THTMLTableColumn& column : FColumns)
        fields.push_back(FieldNamed(*DataSet, column.FieldName));

    TTextPieces html;
    html += "<Table";
    if (Border >= 0)
        html += " Border=" + std::to_string(Border);
    html += ">\r\n<TR>";
    for (size_t c = 0; c < FColumns.size(); ++c)
        AppendCell(html, "TH", 0, int(c), FColumns[c].Title);
    html += "</TR>\r\n";
    if (DataSet->State() == TDataSetState::dsBrowse) {
        for (int row = 1; !DataSet->Eof(); ++row) {
            if (MaxRows >= 0 && row > MaxRows) {
                FRowsLeft = true;
                break;
            }
            html += "<TR>";
            for (size_t c = 0; c < fields.size(); ++c)
                AppendCell(html, "TD", row, int(c), fields[c] ? fields[c]->DisplayText() : std::string());
            html += "</TR>\r\n";
            DataSet->Next();
        }
    }
    html += "</Table>";
    return html;
}

} // namespace webscope
