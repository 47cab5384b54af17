/*
 * Turns text into numbers and numbers into text without the locale, using from_chars and to_chars.
 * ktTryTextToFloat checks the whole grammar itself before it converts and asks TooLarge to settle
 * numbers outside the floating range; ktFloatToStrGeneral rebuilds its text from the digits and
 * exponent of a scientific form. NonFinite supplies the text of infinities and NaN to both
 * formatters, and the functions share no state.
 */
#include "ktNumbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cfloat>
#include <cmath>
#include <vector>

#include "ktCommon.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipDigits(std::string_view text, size_t pos)
{
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

std::string NonFinite(long double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Whether a number out of the floating range is too large rather than too
// small: its size is 10 to the power of the place of its first non-zero digit
// plus its exponent. digits holds the mantissa ("12.5"), exponent its text.
bool TooLarge(std::string_view digits, std::string_view exponent)
{
    const size_t point = std::min(digits.find('.'), digits.size());
    const size_t first = digits.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;
    // Kept far below the limits of long long: any exponent past them decides alone.
    constexpr long long Limit = 1'000'000'000'000LL;
    // The power of ten of the first non-zero digit: "12.5" has point 2 and first 0, giving 1;
    // "0.05" has point 1 and first 3, giving -2.
    long long power = first < point ? static_cast<long long>(point - first - 1)
                                    : -static_cast<long long>(first - point);
    long long given = 0;
    const bool negative = !exponent.empty() && exponent.front() == '-';
    // The bool counts as 1 and skips a sign.
    for (const char c : exponent.substr(!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')))
        given = std::min(given * 10 + (c - '0'), Limit);
    power += negative ? -given : given;
    // The number is already known to be out of range, so the sign of the power is enough:
    // "0.001e5000" gives -3 + 5000 = 4997, too large.
    return power >= 0;
}

} // namespace

bool ktTryTextToFloat(std::string_view text, long double& value)
{
    const std::string trimmed = Trim_kt(text);
    std::string_view number = trimmed;
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    const size_t intEnd = SkipDigits(number, 0);
    size_t pos = intEnd;
    size_t digitCount = intEnd;
    if (pos < number.size() && number[pos] == '.') {
        const size_t fracEnd = SkipDigits(number, pos + 1);
        digitCount += fracEnd - pos - 1;
        pos = fracEnd;
    }
    // A bare "." or sign stops here, as do "inf" and "nan", which from_chars would accept; "5."
    // and ".5" pass.
    if (digitCount == 0)
        return false;
    const size_t mantissaEnd = pos;
    if (pos < number.size() && (number[pos] == 'e' || number[pos] == 'E')) {
        size_t expPos = pos + 1;
        if (expPos < number.size() && (number[expPos] == '+' || number[expPos] == '-'))
            ++expPos;
        const size_t expEnd = SkipDigits(number, expPos);
        if (expEnd == expPos)
            return false;
        pos = expEnd;
    }
    if (pos != number.size())
        return false;
    // The sign has been taken off: from_chars does not accept a leading "+".
    long double parsed = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // from_chars leaves parsed unchanged on a range error, so the result becomes infinity or zero
    // here and still counts as success. The min keeps substr within the text when there is no
    // exponent.
    if (error == std::errc::result_out_of_range)
        parsed = TooLarge(number.substr(0, mantissaEnd), number.substr(std::min(mantissaEnd + 1, number.size())))
                     ? HUGE_VALL
                     : 0.0L;
    else if (error != std::errc() || end != number.data() + number.size())
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

std::string ktFloatToStrGeneral(long double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0)
        return "0";
    char buffer[64];
    // 14 decimals make 15 significant digits. The exponent is taken after this rounding, so
    // 999999999999999.9 becomes 1.00000000000000e+15 and is written "1E15".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 14);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    const int exponent = std::stoi(scientific.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            // 1.5e-5 gives four zeros and "0.000015".
            text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else {
            const size_t intDigits = static_cast<size_t>(exponent) + 1;
            // 1500 has digits "15" and intDigits 4, so two zeros are added; 12.5 has "125" and 2,
            // so the point goes inside.
            if (digits.size() <= intDigits)
                text += digits + std::string(intDigits - digits.size(), '0');
            else
                text += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    } else {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        text += "E" + std::to_string(exponent);
    }
    return text;
}

std::string ktFloatToStrFixed(long double value, int digits)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    const int decimals = digits < 0 ? 0 : digits;
    // Room for the longest integer part, a sign, the point and the decimals, so to_chars cannot
    // run out.
    std::vector<char> buffer(static_cast<size_t>(LDBL_MAX_10_EXP) + static_cast<size_t>(decimals) + 8);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}

int ktTruncToInt(long double value)
{
    // NaN would pass both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const long double truncated = std::trunc(value);
    if (truncated >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (truncated <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(truncated);
}
