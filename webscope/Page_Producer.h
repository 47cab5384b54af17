#pragma once
// A page producer: a template whose tags "<#Name param=value ...>" are
// replaced by the text its tag handler returns.

#include "TStringList.h"
#include "Text_Pieces.h"

#include <functional>
#include <string>
#include <string_view>

namespace webscope {

enum class TTag { tgCustom, tgLink, tgImage, tgTable, tgImageMap, tgObject, tgEmbed };

class TPageProducer;

using THTMLTagEvent = std::function<void(TPageProducer& Sender, TTag Tag, const std::string& TagString,
                                         const TStringList& TagParams, TTextPieces& ReplaceText)>;

class TPageProducer {
public:
    // The template, one line per entry; each line ends with CR LF in the page.
    TStringList HTMLDoc;
    // Without a handler every tag is replaced by nothing.
    THTMLTagEvent OnHTMLTag;

    TTextPieces Content();
};

// Splits a tag's parameter text into decoded parameters without quotes.
TStringList ExtractTagParams(std::string_view Text);

} // namespace webscope
