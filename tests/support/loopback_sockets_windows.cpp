/*
 * Gives the loopback peers the same blocking IPv4 sockets through Winsock. listen() goes through
 * newSocket(), which starts the library on first use, and accept() and shutdown() rely on that
 * having happened. Handles are converted between SOCKET and Sockets::Handle at each call.
 */
#include "loopback_sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace LoopbackSockets {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(u_short(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The static initializer runs WSAStartup() once per process, even with several threads calling; if
// it failed, every call yields INVALID_SOCKET. Child processes do not inherit the handle, so they
// cannot keep the socket open.
SOCKET newSocket()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)
                   : INVALID_SOCKET;
}

} // namespace

Sockets::Handle listen(int &port)
{
    const SOCKET listener = newSocket();
    // Binding to port 0 lets the system choose; getsockname() writes the chosen port back into
    // `address`.
    sockaddr_in address = loopback(0);
    int length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), length);
    ::listen(listener, 16);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return Sockets::Handle(listener);
}

Sockets::Handle accept(Sockets::Handle listener)
{
    const SOCKET socket = ::accept(SOCKET(listener), nullptr, nullptr);
    // Callers compare with Sockets::none alone, so Winsock's own invalid value is translated.
    return socket == INVALID_SOCKET ? Sockets::none : Sockets::Handle(socket);
}

void shutdown(Sockets::Handle socket)
{
    ::shutdown(SOCKET(socket), SD_BOTH);
}

} // namespace LoopbackSockets
