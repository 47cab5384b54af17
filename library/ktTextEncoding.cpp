/*
 * Decodes and encodes UTF-8 one character at a time and maps characters to and from Windows-1252.
 * NextUtf8 is the strict decoder that validation, conversion to Windows-1252 and repair step
 * through a text with; it leaves the position alone when it fails. Repair copies what decodes and
 * turns each other byte into its Windows-1252 character. TUtf8Repair runs it over a text in parts
 * and keeps an unfinished character in FPending between calls of Feed, so Finish must follow the
 * last part.
 */
#include "ktTextEncoding.h"

#include <array>
#include <cstdint>

const char* const ktUtf8ByteOrderMark = "\xEF\xBB\xBF";

namespace {

// The characters of the bytes 80 to 9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> High1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one to three bytes, enough for the characters From1252 yields, which all lie below
// 0x10000. The euro sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the character at pos and moves pos past it; nothing when malformed.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& pos)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t c = 0;
    // The smallest character that needs this length; a smaller result is an overlong form, as C0
    // 80 would be for 0.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the loop, so that no index passes the end of the text.
    if (pos + length > text.size())
        return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // The position moves only on success, so a caller can still treat the byte there by itself.
    pos += length;
    return c;
}

char32_t From1252(unsigned char b)
{
    // Byte 80 is entry 0 of the table; a byte outside 80 to 9F is its own character number.
    return b >= 0x80 && b < 0xA0 ? High1252[b - 0x80] : char32_t{b};
}

// A multi-byte character that the end of the text cuts short.
bool CutShort(std::string_view text, size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || pos + length <= text.size())
        return false;
    // A wrong byte among those present means that no further part can complete the character.
    for (size_t i = pos + 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return false;
    return true;
}

// Appends text with its stray bytes read as Windows-1252; unless `final`,
// stops before a character cut short at the end. Returns the bytes used.
size_t Repair(std::string_view text, bool final, std::string& out)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        if (NextUtf8(text, next)) {
            out.append(text.substr(pos, next - pos));
            pos = next;
        } else if (!final && CutShort(text, pos)) {
            break;
        } else {
            // Takes one byte only and decodes afresh at the next: in E9 41 the first byte becomes
            // U+00E9 and the letter A stays.
            AppendUtf8(out, From1252(static_cast<unsigned char>(text[pos++])));
        }
    }
    return pos;
}

std::optional<char> To1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The table also holds the control characters of the undefined bytes, so 0x81 goes back to
    // byte 81, while 0x80 is not in it and has no byte.
    for (size_t i = 0; i < High1252.size(); ++i)
        if (High1252[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

} // namespace

bool ktStripByteOrderMark(std::string& text)
{
    if (!text.starts_with(ktUtf8ByteOrderMark))
        return false;
    text.erase(0, 3);
    return true;
}

bool ktIsValidUtf8(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();)
        if (!NextUtf8(text, pos))
            return false;
    return true;
}

std::string ktWindows1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text)
        AppendUtf8(out, From1252(static_cast<unsigned char>(ch)));
    return out;
}

std::optional<std::string> ktUtf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const auto c = NextUtf8(text, pos);
        const auto b = c ? To1252(*c) : std::nullopt;
        if (!b)
            return std::nullopt;
        out += *b;
    }
    return out;
}

void TUtf8Repair::Feed(std::string_view part, std::string& output)
{
    std::string joined;
    if (!FPending.empty()) {
        // The view is turned to the joined text, which is declared outside this block because it
        // must last until the end of the call.
        joined = FPending + std::string(part);
        part = joined;
    }
    const size_t before = output.size();
    const size_t used = Repair(part, false, output);
    // A valid character keeps its length, while a repaired byte grows to two or three, so a
    // difference in size means that something was changed.
    FChanged = FChanged || output.size() - before != used;
    FPending.assign(part.substr(used));
}

void TUtf8Repair::Finish(std::string& output)
{
    FChanged = FChanged || !FPending.empty(); // a character cut short
    Repair(FPending, true, output);
    FPending.clear();
}

std::string ktAsValidUtf8(std::string_view text)
{
    if (ktIsValidUtf8(text))
        return std::string(text);
    TUtf8Repair repair;
    std::string repaired;
    repair.Feed(text, repaired);
    repair.Finish(repaired);
    return repaired;
}
