#pragma once
// A request's standard output in the FastCGI mode: the bytes go to the web
// server as records of up to 64 KB, each written whole, where libfcgi's own
// stream sends 8 KB ones: a page takes few writes.

#include <streambuf>
#include <vector>

namespace webscope {

class TFastCgiOutput : public std::streambuf {
public:
    // Connection: the web server's end of the request; RequestId: its id;
    // StopEvent: readable once the process is to end, which abandons a
    // write the web server does not take.
    TFastCgiOutput(int Connection, int RequestId, int StopEvent);

    // Whether a record could not be sent whole: the connection failed, or
    // the process is to end while the web server does not read. Nothing
    // more goes to the connection then.
    bool Abandoned() const { return FAbandoned; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Sends the bytes held as one record; false when the connection failed.
    bool SendRecord();
    void StartRecord();

    int FConnection;
    int FRequestId;
    int FStopEvent;
    bool FAbandoned = false;
    std::vector<char> FRecord; // the record's header, then its content
};

} // namespace webscope
