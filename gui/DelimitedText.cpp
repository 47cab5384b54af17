/*
 * Builds delimited lines from values: DelimitedLine places the separators and the line end,
 * DelimitedField decides on the quotes.
 */
#include "DelimitedText.h"

#include "ktTextEncoding.h"

namespace gui {

namespace {

char Separator(TDelimitedFormat format)
{
    return format == TDelimitedFormat::Csv ? ',' : '\t';
}

} // namespace

std::string DelimitedField(const TDelimitedValue& value, TDelimitedFormat format)
{
    if (!value)
        return {};
    const std::string text = ktAsValidUtf8(*value);
    const std::string special{Separator(format), '"', '\r', '\n'};
    // An empty text goes on to be quoted. The text a,b is quoted in CSV but stays bare in TSV,
    // where the comma is not special.
    if (!text.empty() && text.find_first_of(special) == std::string::npos)
        return text;
    std::string field = "\"";
    for (const char c : text) {
        // The text say "hi" becomes "say ""hi""".
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

std::string DelimitedLine(const std::vector<TDelimitedValue>& values, TDelimitedFormat format)
{
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += Separator(format);
        line += DelimitedField(values[i], format);
    }
    return line + "\r\n";
}

} // namespace gui
