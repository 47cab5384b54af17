#include "Web_Tools.h"

#include "ktCommon.h"

#include <cctype>

namespace webscope {

std::string HTML_Encode(std::string_view Text)
{
    std::string result;
    result.reserve(Text.size());
    for (char c : Text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\0': result += "&#xFFFD;"; break; // a NUL never reaches the page raw
        default: result += c;
        }
    }
    return result;
}

namespace {
const char hex[] = "0123456789ABCDEF";
}

std::string URL_Encode(std::string_view Text)
{
    std::string result;
    result.reserve(Text.size());
    for (char c : Text) {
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
