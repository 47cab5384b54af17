/*
 * Fills a page template: plain text is copied, and each tag opened by a less-than sign and a hash
 * gives way to what the OnHTMLTag handler supplies. Content goes through the template once, cuts
 * out the tag's name and leaves the rest to ExtractTagParams, which decodes parameters as form
 * fields. Replacements go straight to the page and are not searched for further tags.
 */
#include "Page_Producer.h"

#include "CGI_Gateway.h"
#include "ktCommon.h"

#include <algorithm>

namespace webscope {
namespace {

bool IsWhiteSpace(char c)
{
    // Control characters count as white space too; the cast keeps bytes above 127 from comparing
    // as negative and counting as well.
    return static_cast<unsigned char>(c) <= 32;
}

bool IsIdentifierStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

size_t SkipWhiteSpace(std::string_view text, size_t pos)
{
    while (pos < text.size() && IsWhiteSpace(text[pos]))
        ++pos;
    return pos;
}

TTag TagKindOf(const std::string& name)
{
    static const std::pair<const char*, TTag> kinds[] = {{"LINK", TTag::tgLink},       {"IMAGE", TTag::tgImage},
                                                         {"TABLE", TTag::tgTable},     {"IMAGEMAP", TTag::tgImageMap},
                                                         {"OBJECT", TTag::tgObject},   {"EMBED", TTag::tgEmbed}};
    for (auto [kindName, kind] : kinds)
        if (SameText_kt(name, kindName))
            return kind;
    return TTag::tgCustom;
}

std::string WithoutQuotes(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '"' || c == '\''; }), text.end());
    return text;
}

} // namespace

TStringList ExtractTagParams(std::string_view Text)
{
    std::string_view text = Text;
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);

    TStringList params;
    std::string current;
    bool quoted = false;
    auto finish = [&] {
        // Decoding after the split lets "+" or "%20" put a blank inside an unquoted parameter. A
        // malformed "%" throws EWebRequestError out of Content.
        if (!current.empty())
            params.Add(WithoutQuotes(DecodeFormField(current)));
        current.clear();
    };
    for (char c : text) {
        // The quotes stay in the text until finish removes them, so a="b c" arrives as the single
        // parameter a=b c.
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\r' || c == '\n'))
            finish();
        else
            current += c;
    }
    // The last parameter has no blank behind it to finish it.
    finish();
    return params;
}

TTextPieces TPageProducer::Content()
{
    std::string doc = HTMLDoc.Text("\r\n");
    std::string_view text = doc;
    TTextPieces page;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find('<', pos);
        page += text.substr(pos, open == std::string_view::npos ? std::string_view::npos : open - pos);
        if (open == std::string_view::npos)
            break;
        size_t hash = SkipWhiteSpace(text, open + 1);
        if (hash >= text.size() || text[hash] != '#') {
            page += "<";
            // Going on at this character lets a second less-than sign found there open a tag of
            // its own.
            pos = hash;
            continue;
        }
        size_t nameStart = SkipWhiteSpace(text, hash + 1);
        size_t nameEnd = nameStart;
        if (nameEnd < text.size() && IsIdentifierStart(text[nameEnd]))
            while (nameEnd < text.size() && IsIdentifierChar(text[nameEnd]))
                ++nameEnd;
        // A tag that is never closed runs to the end: npos is the largest value, so the minimum is
        // the text's size, and the loop ends after it.
        size_t close = std::min(text.find('>', nameEnd), text.size());
        std::string name(text.substr(nameStart, nameEnd - nameStart));
        TStringList params = ExtractTagParams(text.substr(nameEnd, close - nameEnd));
        TTextPieces replacement;
        // Without a handler the replacement stays empty and the tag just disappears.
        if (OnHTMLTag)
            OnHTMLTag(*this, TagKindOf(name), name, params, replacement);
        page.Append(std::move(replacement));
        pos = close + 1;
    }
    return page;
}

} // namespace webscope
