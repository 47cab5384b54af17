/*
 * Turns a byte stream of mixed encoding into valid UTF-8. Feed puts any bytes held over from the
 * last part in front of the new one and passes them to Repair, which copies valid sequences and
 * re-encodes other bytes one at a time. A sequence cut off by the end of the part goes back into
 * FPending, so Finish must be called last or those bytes never reach the output.
 */
#include "ktEncoding.h"

#include <array>
#include <cstdint>

namespace {

// Windows-1252's characters for 0x80-0x9F; its five unassigned bytes keep their own code.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t Windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

void AppendUtf8(char32_t c, std::string& output)
{
    if (c < 0x80) {
        output += static_cast<char>(c);
    } else if (c < 0x800) {
        // Six payload bits go into each continuation byte and the rest into the lead: U+00E9 gives
        // 0xC3 0xA9.
        output += static_cast<char>(0xC0 | (c >> 6));
        output += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        output += static_cast<char>(0xE0 | (c >> 12));
        output += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        output += static_cast<char>(0xF0 | (c >> 18));
        output += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        output += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (c & 0x3F));
    }
}

enum class TSequence { Valid, Invalid, Incomplete };

// The UTF-8 sequence at the start of `text` (not empty): its length when valid.
TSequence ReadSequence(std::string_view text, size_t& length)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return TSequence::Valid;
    }
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong forms
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing above U+10FFFF
    } else {
        return TSequence::Invalid;
    }
    for (size_t i = 1; i < length; ++i) {
        // Reached only when the bytes so far fit, so E2 82 at the end of the text is Incomplete,
        // while E2 41 is already Invalid at its second byte.
        if (i >= text.size())
            return TSequence::Incomplete;
        unsigned char b = byte(i);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF))
            return TSequence::Invalid;
    }
    return TSequence::Valid;
}

// Repairs `text`; stops before an incomplete sequence at its end unless `final`.
size_t Repair(std::string_view text, bool final, std::string& output)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t length = 0;
        TSequence sequence = ReadSequence(text.substr(i), length);
        if (sequence == TSequence::Incomplete && !final)
            break;
        if (sequence == TSequence::Valid) {
            output.append(text.substr(i, length));
            i += length;
        } else {
            // Only the first byte is replaced and scanning resumes at the next one, so a valid
            // character right after a stray lead byte survives.
            AppendUtf8(Windows1252Character(static_cast<unsigned char>(text[i])), output);
            ++i;
        }
    }
    return i;
}

} // namespace

void TUtf8Repair::Feed(std::string_view part, std::string& output)
{
    std::string joined;
    if (!FPending.empty()) {
        // The joined text lives outside this block because part views it until the end of the
        // method.
        joined = FPending + std::string(part);
        part = joined;
    }
    size_t before = output.size();
    size_t used = Repair(part, false, output);
    // A replaced byte is 0x80 or above and takes at least two bytes in UTF-8, so any repair makes
    // the output grow by more than was consumed; 0x80 alone becomes the three bytes E2 82 AC.
    FChanged = FChanged || output.size() - before != used;
    FPending.assign(part.substr(used));
}

void TUtf8Repair::Finish(std::string& output)
{
    FChanged = FChanged || !FPending.empty(); // a sequence cut short
    Repair(FPending, true, output);
    FPending.clear();
}
