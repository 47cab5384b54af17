/*
 * Collects a response in memory and sends it to the web server as FastCGI stdout records. The put
 * area begins behind room kept for the header, so header and content leave as one run of bytes. A
 * full buffer reaches SendRecord through overflow, a flush through sync; after a failed send,
 * later records are dropped.
 */
#include "FastCgi_Output.h"

#include <algorithm>
#include <cerrno>
#include <fastcgi.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace webscope {
namespace {

// Writes all of Bytes, waiting while the connection is full; gives up when
// `stop` becomes readable: a web server that does not read never holds the
// process past its end.
bool WriteAll(int connection, int stop, const char* bytes, size_t length)
{
    while (length > 0) {
        // Never blocks: a full connection is waited for below, with the stop in view.
        const ssize_t written = send(connection, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written > 0) {
            bytes += written;
            length -= size_t(written);
            continue;
        }
        if (written < 0 && errno == EAGAIN) {
            pollfd watched[] = {{connection, POLLOUT, 0}, {stop, POLLIN, 0}};
            // An interrupted poll leaves both revents at zero, so the loop simply tries to send
            // again.
            if (poll(watched, 2, -1) < 0 && errno != EINTR)
                return false;
            if (watched[1].revents != 0)
                return false;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        return false;
    }
    return true;
}

} // namespace

TFastCgiOutput::TFastCgiOutput(int Connection, int RequestId, int StopEvent)
    : FConnection(Connection), FRequestId(RequestId), FStopEvent(StopEvent),
      FRecord(FCGI_HEADER_LEN + FCGI_MAX_LENGTH)
{
    StartRecord();
}

void TFastCgiOutput::StartRecord()
{
    setp(FRecord.data() + FCGI_HEADER_LEN, FRecord.data() + FRecord.size());
}

bool TFastCgiOutput::SendRecord()
{
    const size_t length = size_t(pptr() - pbase());
    // In FastCGI a stdout record without content ends the stream, so a flush with nothing held
    // must send none.
    if (length == 0)
        return true;
    FCGI_Header header{};
    header.version = FCGI_VERSION_1;
    header.type = FCGI_STDOUT;
    header.requestIdB1 = static_cast<unsigned char>(FRequestId >> 8);
    header.requestIdB0 = static_cast<unsigned char>(FRequestId);
    // High byte first: a length of 1000 is sent as 3 and 232.
    header.contentLengthB1 = static_cast<unsigned char>(length >> 8);
    header.contentLengthB0 = static_cast<unsigned char>(length);
    std::copy_n(reinterpret_cast<const char*>(&header), FCGI_HEADER_LEN, FRecord.data());
    // Only resets the pointers; the bytes stay in FRecord for the write below.
    StartRecord();
    if (FAbandoned)
        return false;
    FAbandoned = !WriteAll(FConnection, FStopEvent, FRecord.data(), FCGI_HEADER_LEN + length);
    return !FAbandoned;
}

TFastCgiOutput::int_type TFastCgiOutput::overflow(int_type c)
{
    if (!SendRecord())
        return traits_type::eof();
    // The put area is empty again, so the character fits; an eof argument asks for the sending
    // alone.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int TFastCgiOutput::sync()
{
    return SendRecord() ? 0 : -1;
}

} // namespace webscope
