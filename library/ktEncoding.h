#pragma once
// Text that must be UTF-8: valid UTF-8 stays as it is, every other byte is
// read as Windows-1252 (which covers Latin-1's printable characters).

#include <string>
#include <string_view>

// Repairs a text that arrives in parts: each byte outside a valid UTF-8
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
