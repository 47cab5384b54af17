#pragma once
// Text helpers for the HTML that Webscope builds in code.

#include <string>
#include <string_view>

namespace webscope {

// Replaces &, <, > and " by their character references.
std::string HTML_Encode(std::string_view Text);

// Makes Text safe inside a single-quoted JavaScript string that stands in an
// HTML attribute: quotes, backslashes, markup characters and control
// characters become \xHH escapes.
std::string JavaScript_Encode(std::string_view Text);

} // namespace webscope
