/*
 * Escapes text for the three places pages put it, namely HTML, URL field values and JavaScript
 * strings inside attributes, and builds SELECT elements from lists. The encoders work byte by byte
 * and keep no state between calls. Bytes of multi-byte UTF-8 characters pass through the HTML and
 * JavaScript forms unchanged. Make_Select encodes the texts it is given itself, so callers hand it
 * raw text; text encoded beforehand would show its references on the page.
 */
#include "Web_Tools.h"

#include "ktCommon.h"

#include <cctype>

namespace webscope {
namespace {

const char hex[] = "0123456789ABCDEF";

// The reference a byte of text is written as in HTML; null when it stays.
const char* HtmlReference(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\0': return "&#xFFFD;"; // a NUL never reaches the page raw
    default: return nullptr;
    }
}

} // namespace

// Runs of plain bytes are copied whole.
void AppendHTML_Encoded(std::string& Html, std::string_view Text)
{
    // Start of the run not copied yet. For "a<b" the loop copies "a" and the reference at i = 1
    // and sets plain to 2; the tail "b" follows after the loop.
    size_t plain = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char* reference = HtmlReference(Text[i]);
        if (!reference)
            continue;
        Html.append(Text.substr(plain, i - plain)).append(reference);
        plain = i + 1;
    }
    // When the last byte was replaced, plain equals the size and substr gives an empty view
    // instead of throwing.
    Html.append(Text.substr(plain));
}

std::string HTML_Encode(std::string_view Text)
{
    std::string result;
    result.reserve(Text.size());
    AppendHTML_Encoded(result, Text);
    return result;
}

std::string URL_Encode(std::string_view Text)
{
    std::string result;
    result.reserve(Text.size());
    for (char c : Text) {
        // isalnum is undefined for negative values, and a signed char would also give a negative
        // index into hex.
        unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            result += c;
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result;
}

std::string JavaScript_Encode(std::string_view Text)
{
    std::string result;
    result.reserve(Text.size());
    for (char c : Text) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool special = byte < 0x20 || byte == 0x7F || c == '\\' || c == '\'' || c == '"' || c == '&' ||
                       c == '<' || c == '>';
        if (special) {
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

std::string Make_Select(const std::string& Name, const TStringList& Items, const std::string& Selected,
                        const std::string& OnChange)
{
    std::string text = "<SELECT name=\"" + HTML_Encode(Name) + "\"";
    if (!OnChange.empty())
        text += " onchange=\"" + HTML_Encode(OnChange) + "\" ";
    text += ">\r\n";
    for (const std::string& entry : Items) {
        std::string shown = After_kt(entry, "=", false);
        std::string value = entry;
        if (shown.empty())
            shown = entry;
        else
            value = Before_kt(entry, "=", false);
        text += " <OPTION  VALUE=\"" + HTML_Encode(value) + "\"";
        if (SameText_kt(value, Selected))
            text += " selected ";
        text += ">" + HTML_Encode(shown) + "\r\n";
    }
    text += "</SELECT>\r\n";
    return text;
}

} // namespace webscope
