#pragma once
// Text helpers for the HTML that Webscope builds in code.

#include "TStringList.h"

#include <string>
#include <string_view>

namespace webscope {

// Replaces &, <, > and " by their character references, and a NUL by that of
// the replacement character.
std::string HTML_Encode(std::string_view Text);
// The same, appended to Html.
void AppendHTML_Encoded(std::string& Html, std::string_view Text);

// Text as a form field's value in a URL: letters, digits and "-_.~" stay,
// every other byte becomes %XX.
std::string URL_Encode(std::string_view Text);

// Makes Text safe inside a single-quoted JavaScript string that stands in an
// HTML attribute: quotes, backslashes, markup characters and control
// characters become \xHH escapes.
std::string JavaScript_Encode(std::string_view Text);

// One SELECT element named Name with an option per entry of Items: an entry
// "value=text" gives that value and text, any other entry is both. Options
// whose value equals Selected (any case) are marked; OnChange, when given,
// becomes the element's onchange script. Every text is HTML-encoded.
std::string Make_Select(const std::string& Name, const TStringList& Items, const std::string& Selected,
                        const std::string& OnChange);

} // namespace webscope
