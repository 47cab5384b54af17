#pragma once
// The answer to an information request of the client library (about the
// database or a prepared statement): a list of items, each a code, a 2-byte
// length and that many bytes, ended by isc_info_end.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

struct TInfoItem {
    unsigned char Code = 0;
    std::string_view Data;
};

class TInfoAnswer {
public:
    // Calls `ask` with a buffer to fill, again with a larger one while the
    // answer does not fit. EDatabaseError when the answer is malformed.
    explicit TInfoAnswer(const std::function<void(unsigned size, unsigned char* buffer)>& ask);

    const std::vector<TInfoItem>& Items() const { return FItems; }
    // The data of the first item with this code; empty when there is none.
    std::string_view Find(unsigned char code) const;

private:
    // False when the buffer was too short.
    bool Parse();

    std::vector<unsigned char> FBuffer;
    std::vector<TInfoItem> FItems;
};

// An integer item's value (little-endian, 1 to 8 bytes).
std::int64_t InfoInteger(std::string_view data);
