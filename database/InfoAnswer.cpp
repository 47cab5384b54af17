/*
 * Asks the server for information through a caller's function and splits the reply into items. The
 * constructor repeats the request with a doubled buffer until Parse reaches the end mark. The
 * items are views into FBuffer, so they hold only while that buffer stays unchanged.
 */
#include "InfoAnswer.h"

#include "DBErrors.h"

#include <ibase.h>

namespace {

constexpr unsigned kFirstSize = 1024;
constexpr unsigned kLargestSize = 1u << 20;

} // namespace

TInfoAnswer::TInfoAnswer(const std::function<void(unsigned, unsigned char*)>& ask)
{
    for (unsigned size = kFirstSize;; size *= 2) {
        // Filling with the end mark makes a buffer that `ask` leaves untouched parse as an empty
        // list.
        FBuffer.assign(size, isc_info_end);
        ask(size, FBuffer.data());
        if (Parse())
            return;
        if (size >= kLargestSize)
            throw EDatabaseError("The server's information answer is longer than " + std::to_string(kLargestSize) +
                                 " bytes");
    }
}

bool TInfoAnswer::Parse()
{
    FItems.clear();
    std::size_t at = 0;
    while (at < FBuffer.size() && FBuffer[at] != isc_info_end) {
        const unsigned char code = FBuffer[at];
        if (code == isc_info_truncated)
            return false;
        if (at + 3 > FBuffer.size())
            return false;
        const std::size_t length = FBuffer[at + 1] | (FBuffer[at + 2] << 8);
        if (at + 3 + length > FBuffer.size())
            return false;
        FItems.push_back({code, std::string_view(reinterpret_cast<const char*>(&FBuffer[at + 3]), length)});
        at += 3 + length;
    }
    // Reaching the buffer's end without an end mark counts as too short, so the constructor asks
    // again.
    return at < FBuffer.size(); // no end: cut short
}

std::string_view TInfoAnswer::Find(unsigned char code) const
{
    for (const TInfoItem& item : FItems)
        if (item.Code == code)
            return item.Data;
    return {};
}

std::int64_t InfoInteger(std::string_view data)
{
    if (data.empty() || data.size() > 8)
        throw EDatabaseError("The server's information answer holds an integer of " + std::to_string(data.size()) +
                             " bytes");
    std::uint64_t value = 0;
    for (std::size_t i = data.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    // Bytes FE FF give 0xFFFE; bit 15 is set, so the upper 48 bits are filled, giving -2. Eight
    // bytes need no filling, and a shift by 64 would be undefined.
    if (data.size() < 8 && (value >> (8 * data.size() - 1)) != 0) // negative: extend the sign
        value |= ~std::uint64_t{0} << (8 * data.size());
    return static_cast<std::int64_t>(value);
}
