#pragma once
// A listening socket on the loopback that accepts and never answers: a server
// that stalls every client's connection attempt.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class TSilentServer {
public:
    TSilentServer()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~TSilentServer()
    {
        Drop();
        close(listener_);
    }
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;

    int Port() const { return port_; }
    bool Accept()
    {
        accepted_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
        return accepted_ >= 0;
    }
    // Whether the client closed the accepted connection.
    bool PeerClosed() const
    {
        char byte = 0;
        return accepted_ >= 0 && recv(accepted_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
    // Closes the accepted connection.
    void Drop()
    {
        if (accepted_ >= 0)
            close(accepted_);
        accepted_ = -1;
    }

private:
    int listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int accepted_ = -1;
    int port_ = 0;
};

} // namespace testsupport
