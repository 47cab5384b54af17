#pragma once
// Number texts of the INI component. The decimal separator is ".".

#include <string>
#include <string_view>

// A decimal number with optional sign, fraction and exponent, blanks around
// it allowed. False (and value untouched) for anything else.
bool ktTryTextToFloat(std::string_view text, long double& value);
// At most 15 significant digits, no trailing zeros; fixed notation for
// sizes from 0.00001 below 1E15, otherwise scientific ("1E20", "1.5E-7").
std::string ktFloatToStrGeneral(long double value);
// "%4.*f": fixed with digits decimals, blank-padded on the left to 4 characters.
std::string ktFloatToStrFixed(long double value, int digits);
// Truncated toward zero, clamped to the int range.
int ktTruncToInt(long double value);
