#pragma once
// The byte-order mark and the two encodings the file component reads text in:
// UTF-8, and Windows-1252 for any file that is not valid UTF-8.

#include <optional>
#include <string>
#include <string_view>

// EF BB BF.
extern const char* const ktUtf8ByteOrderMark;

// Removes a leading UTF-8 byte-order mark; true when there was one.
bool ktStripByteOrderMark(std::string& text);
// Every byte sequence is a well-formed UTF-8 character (no overlong forms, no surrogates).
bool ktIsValidUtf8(std::string_view text);
// Each byte as its Windows-1252 character in UTF-8; the five bytes that
// code page leaves undefined become the control characters of the same number.
std::string ktWindows1252ToUtf8(std::string_view text);
// The reverse; nothing when a character has no Windows-1252 byte.
std::optional<std::string> ktUtf8ToWindows1252(std::string_view text);

// The text made valid UTF-8: each byte outside a valid sequence becomes its
// Windows-1252 character (8-bit text kept in a column of character set NONE).
std::string ktAsValidUtf8(std::string_view text);

// Makes a text that arrives in parts valid UTF-8: each byte outside a valid
// sequence becomes its Windows-1252 character; a sequence cut at the end of
// one part is completed by the next.
class TUtf8Repair {
public:
    // Appends the repaired part to `output`.
    void Feed(std::string_view part, std::string& output);
    // Ends the text: an unfinished sequence is read as Windows-1252.
    void Finish(std::string& output);
    // Whether any byte so far was not valid UTF-8.
    bool Changed() const { return FChanged; }

private:
    std::string FPending;
    bool FChanged = false;
};
