/*
 * Implements the same stream sockets on Winsock. Sockets opened through openStream() start Winsock
 * if needed and are switched to non-blocking, so a connection goes through startConnecting(), a
 * wait for writability in waitFor() and then connectError(). Transfers fold Winsock's error codes
 * into wouldBlock or failed, next to plain byte counts. The one piece of shared state is the
 * result of starting Winsock, which is kept for the whole process.
 */
#include "commons/platform/sockets.h"

#include "commons/platform/socket_address.h"
#include "commons/platform/windows_error_text.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <vector>

namespace Sockets {

namespace {

SOCKET native(Handle socket)
{
    return SOCKET(socket);
}

// Winsock answers nothing before it was started once in the process; the
// network stack may not have done so yet when the tunnel's first socket opens.
bool started()
{
    // A static local is initialised once even when several threads arrive together, and a failed
    // start is remembered rather than tried again.
    static const bool result = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return result;
}

bool setNonBlocking(SOCKET socket)
{
    u_long nonBlocking = 1;
    return ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

// A socket that is not inherited by programs this one starts.
SOCKET openStream(int family)
{
    if (!started())
        return INVALID_SOCKET;
    const SOCKET socket = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    // A socket that cannot be made non-blocking is closed and refused, because a blocking one
    // would stall callers that expect wouldBlock.
    if (socket != INVALID_SOCKET && !setNonBlocking(socket)) {
        closesocket(socket);
        return INVALID_SOCKET;
    }
    return socket;
}

qint64 transferred(int count)
{
    if (count >= 0)
        return count;
    // Winsock keeps its error per thread and outside errno, so it is read right after the failed
    // call, before another call can replace it.
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR ? wouldBlock : failed;
}

} // namespace

bool waitFor(std::span<Wait> waits, int timeoutMs)
{
    // WSAPoll() takes only sockets and only these two requests; the left-out
    // ones are dropped from the list instead.
    std::vector<WSAPOLLFD> polled;
    // Maps each polled entry back to its place in `waits`. With sockets A, none, B the polled list
    // is A, B and the positions are 0, 2, so the result of polled[1] goes to waits[2].
    std::vector<size_t> positions;
    polled.reserve(waits.size());
    for (size_t index = 0; index < waits.size(); ++index) {
        Wait &wait = waits[index];
        // Clearing this first covers every early way out: skipped entries, an empty list and a
        // failed poll all leave nothing found.
        wait.found = 0;
        if (wait.socket == none)
            continue;
        const short events = short(((wait.events & readable) ? POLLRDNORM : 0) | ((wait.events & writable) ? POLLWRNORM : 0));
        polled.push_back({native(wait.socket), events, 0});
        positions.push_back(index);
    }
    if (polled.empty())
        return true;
    // An interrupted wait counts as one that found nothing; any other error makes the wait fail.
    if (WSAPoll(polled.data(), ULONG(polled.size()), timeoutMs) == SOCKET_ERROR)
        return WSAGetLastError() == WSAEINTR;
    for (size_t index = 0; index < polled.size(); ++index) {
        const short revents = polled[index].revents;
        waits[positions[index]].found = short(((revents & POLLRDNORM) ? readable : 0)
                                              | ((revents & POLLWRNORM) ? writable : 0)
                                              | ((revents & (POLLHUP | POLLERR | POLLNVAL)) ? ended : 0));
    }
    return true;
}

void close(Handle socket)
{
    if (socket != none)
        closesocket(native(socket));
}

// Windows has no socketpair(): a listener on loopback takes one connection and goes.
bool connectedPair(Handle (&pair)[2])
{
    const SOCKET listener = openStream(AF_INET);
    if (listener == INVALID_SOCKET)
        return false;
    // The port stays 0, which lets the system pick a free one. getsockname() below writes the
    // chosen port back into `address`, and the second socket connects to that.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    SOCKET first = INVALID_SOCKET;
    SOCKET second = INVALID_SOCKET;
    // openStream() made the listener non-blocking. It is turned back to blocking so that accept()
    // waits for the connection instead of failing with WSAEWOULDBLOCK.
    u_long blocking = 0;
    const bool listening = ioctlsocket(listener, FIONBIO, &blocking) == 0
                           && bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0
                           && getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0
                           && listen(listener, 1) == 0;
    if (listening) {
        second = openStream(AF_INET);
        // The connecting end is non-blocking, so WSAEWOULDBLOCK only means that the connection is
        // under way. The listener must already be listening here, and the connection is completed
        // by the system while accept() waits.
        const bool connecting = second != INVALID_SOCKET
                                && (connect(second, reinterpret_cast<sockaddr *>(&address), length) == 0
                                    || WSAGetLastError() == WSAEWOULDBLOCK);
        if (connecting)
            first = accept(listener, nullptr, nullptr);
    }
    // The listener is needed for one connection only; closing it does not affect the accepted
    // socket.
    closesocket(listener);
    // The accepted socket comes from a blocking listener, so it needs its own switch to
    // non-blocking. If anything failed up to here, whichever ends exist are closed and `pair` is
    // left untouched.
    if (first == INVALID_SOCKET || !setNonBlocking(first)) {
        if (first != INVALID_SOCKET)
            closesocket(first);
        if (second != INVALID_SOCKET)
            closesocket(second);
        return false;
    }
    pair[0] = Handle(first);
    pair[1] = Handle(second);
    return true;
}

void poke(Handle socket)
{
    const char byte = 1;
    ::send(native(socket), &byte, 1, 0);
}

Connecting startConnecting(const QHostAddress &address, quint16 port)
{
    sockaddr_storage storage{};
    const int length = fillSocketAddress<sockaddr_in, sockaddr_in6>(storage, address, port, AF_INET, AF_INET6);
    Connecting connecting;
    const SOCKET opened = openStream(storage.ss_family);
    if (opened == INVALID_SOCKET) {
        // When Winsock never started there is no socket error to ask for, so a fixed code stands
        // for that case.
        connecting.error = started() ? WSAGetLastError() : WSANOTINITIALISED;
        return connecting;
    }
    connecting.socket = Handle(opened);
    if (connect(opened, reinterpret_cast<const sockaddr *>(&storage), length) == 0)
        return connecting;
    const int error = WSAGetLastError();
    // WSAEWOULDBLOCK is to Winsock what EINPROGRESS is to POSIX: the connection goes on in the
    // background. On other errors the socket is still handed over with the error and remains to be
    // closed.
    if (error == WSAEWOULDBLOCK)
        connecting.pending = true;
    else
        connecting.error = error;
    return connecting;
}

int connectError(Handle socket)
{
    // Stays 0 when the socket has no error. If the query itself fails, the reason for that is
    // returned instead.
    int error = 0;
    int length = sizeof error;
    if (getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}

// The count may be smaller than `size`, and the rest has to be sent again from there. For
// 3000000000 bytes, at most 2147483647 are offered in one call.
qint64 send(Handle socket, const char *data, qint64 size)
{
    // Winsock raises no signal; sizes beyond an int are taken in parts.
    return transferred(::send(native(socket), data, int(qMin<qint64>(size, INT_MAX)), 0));
}

qint64 receive(Handle socket, char *data, qint64 size)
{
    // The same cap keeps a large size from turning negative in the conversion to int. A result of
    // 0 for a non-empty buffer means the peer has finished sending.
    return transferred(::recv(native(socket), data, int(qMin<qint64>(size, INT_MAX)), 0));
}

// Ends only the sending half: the peer sees the end of the stream after the data already sent,
// while receive() keeps working.
void shutdownSending(Handle socket)
{
    ::shutdown(native(socket), SD_SEND);
}

QString errorText(int error)
{
    return windowsErrorText(DWORD(error));
}

} // namespace Sockets
