/*
 * Gives the loopback peers blocking IPv4 sockets through the POSIX calls. listen() lets the kernel
 * choose a port and reports it, accept() hands out connections until a lasting error, and
 * shutdown() ends a connection that another thread may be blocked on, leaving its handle to be
 * closed later.
 */
#include "loopback_sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace LoopbackSockets {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

Sockets::Handle listen(int &port)
{
    // Close-on-exec keeps programs the tests start from inheriting the socket; an inherited copy
    // would hold it open after it is closed here.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // Port 0 asks for any free port; getsockname() then overwrites `address` with the one chosen.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), length);
    ::listen(listener, 16);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

Sockets::Handle accept(Sockets::Handle listener)
{
    for (;;) {
        const int socket = ::accept4(int(listener), nullptr, nullptr, SOCK_CLOEXEC);
        if (socket >= 0)
            return socket;
        // An interrupted call or a connection dropped while queued says nothing about the
        // listener, so the loop tries again; any other error ends accepting.
        if (errno != EINTR && errno != ECONNABORTED)
            return Sockets::none;
    }
}

void shutdown(Sockets::Handle socket)
{
    ::shutdown(int(socket), SHUT_RDWR);
}

} // namespace LoopbackSockets
