// The page: any template through the page producer with the module's tags,
// and any request values, list entries, cell values and column names through
// the module's formatting. Every such text is fenced by two bytes that
// nothing else holds: no "<", ">" or double quote may stand inside a fence.

#include "FuzzSupport.h"

#include "CGI_Gateway.h"
#include "Web_Tools.h"
#include "Webscope_frm.h"

using namespace webscope;

namespace {

const char kOpen = '\xFE';
const char kClose = '\xFF';

std::string Unfenced(std::string text)
{
    std::erase(text, kOpen);
    std::erase(text, kClose);
    return text;
}

std::string Fenced(FuzzedDataProvider& input)
{
    return kOpen + Unfenced(input.ConsumeRandomLengthString(24)) + kClose;
}

// A list entry "value=text" is two texts: fenced one by one.
std::string FencedEntry(FuzzedDataProvider& input)
{
    std::string entry = Fenced(input);
    std::erase(entry, '=');
    return input.ConsumeBool() ? entry : entry + "=" + Fenced(input);
}

[[noreturn]] void Fail(const std::string& where, const std::string& text)
{
    fuzz::Fail("markup from a value reaches the " + where + " unescaped:\n" + text);
}

void CheckFences(const std::string& text, const std::string& where)
{
    bool inside = false;
    for (char c : text) {
        if (c == kOpen || c == kClose) {
            inside = c == kOpen;
            continue;
        }
        if (inside && (c == '<' || c == '>' || c == '"'))
            Fail(where, text);
    }
}

const char* const kTags[] = {
    "<#table>", "<#string_list List=Databases OnChange=\"submit()\">", "<#string_list List=tables>",
    "<#Current_Table_Order>", "<#Button_OnClick xform=\"Select_Table\">",
};

TWebModule1& Module()
{
    static TWebModule1 module;
    return module;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    TWebModule1& module = Module();
    module.Order_Field = Fenced(input);
    module.Sort_Order = input.ConsumeBool() ? "A" : Fenced(input);
    module.Current_Database = Fenced(input);
    module.Current_Table = input.ConsumeBool() ? std::string() : Fenced(input);
    module.Program_Trace = TTextPieces();
    module.Database_List->Clear();
    module.Table_List->Clear();
    for (int i = input.ConsumeIntegralInRange(0, 2); i > 0; --i) {
        module.Database_List->Add(FencedEntry(input));
        module.Table_List->Add(FencedEntry(input));
    }

    // Cells: the title row and data rows, as the table producer hands them over.
    for (int row = 0; row < 3; ++row) {
        TCellAttributes attributes;
        std::string cell = Fenced(input);
        module.DataSetTableProducer1FormatCell(module.DataSetTableProducer1, row, 0, attributes, cell);
        CheckFences(cell, "table cell");
    }

    TStringList lines;
    for (int i = input.ConsumeIntegralInRange(1, 8); i > 0 && input.remaining_bytes() > 0; --i)
        lines.Add(input.ConsumeBool() ? std::string(input.PickValueInArray(kTags)) : Unfenced(input.ConsumeRandomLengthString(40)));
    module.PageProducer1.HTMLDoc = lines;
    try {
        CheckFences(module.PageProducer1.Content().Text(), "page");
    } catch (const EWebRequestError&) {
        // A malformed "%" in a template's tag parameter: the program answers with its trace.
    }
    return 0;
}
