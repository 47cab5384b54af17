#include "Web_Tools.h"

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
        default: result += c;
        }
    }
    return result;
}

std::string JavaScript_Encode(std::string_view Text)
{
    static const char hex[] = "0123456789ABCDEF";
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

} // namespace webscope
