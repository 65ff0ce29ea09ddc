/*
 * Implements stream sockets on the POSIX calls: connecting, sending, receiving, polling, and a
 * joined pair of local sockets. A connection begins in startConnecting(); when that reports it
 * pending, the usual path is to wait for writability with waitFor() and then take the outcome from
 * connectError(). The sockets made here do not block, so send() and receive() answer at once with
 * a byte count, wouldBlock or failed. No state is kept between calls, and each opened handle stays
 * open until it is passed to close().
 */
#include "commons/platform/sockets.h"

#include "commons/platform/socket_address.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Sockets {

namespace {

int descriptor(Handle socket)
{
    return int(socket);
}

bool interrupted()
{
    return errno == EINTR;
}

qint64 transferred(ssize_t count)
{
    if (count >= 0)
        return count;
    // An interrupted call moved no bytes, so it is reported like a full or empty buffer and can
    // simply be tried again. A count of 0 has already passed through above; from recv() on a
    // stream it means the peer has finished sending.
    return errno == EAGAIN || errno == EWOULDBLOCK || interrupted() ? wouldBlock : failed;
}

} // namespace

bool waitFor(std::span<Wait> waits, int timeoutMs)
{
    std::vector<pollfd> polled;
    polled.reserve(waits.size());
    for (const Wait &wait : waits) {
        const short events = short(((wait.events & readable) ? POLLIN : 0) | ((wait.events & writable) ? POLLOUT : 0));
        // A negative descriptor is skipped by poll() itself.
        polled.push_back({wait.socket == none ? -1 : descriptor(wait.socket), events, 0});
    }
    if (::poll(polled.data(), nfds_t(polled.size()), timeoutMs) < 0) {
        // After a failure the poll results say nothing, so old findings are cleared. An
        // interruption then counts as a successful wait that found nothing.
        for (Wait &wait : waits)
            wait.found = 0;
        return interrupted();
    }
    for (size_t index = 0; index < waits.size(); ++index) {
        const short revents = polled[index].revents;
        // poll() reports hang-up and errors even when they were not asked for. A peer that closed
        // with data still unread can give POLLIN and POLLHUP together, hence readable | ended.
        waits[index].found = short(((revents & POLLIN) ? readable : 0) | ((revents & POLLOUT) ? writable : 0)
                                   | ((revents & (POLLHUP | POLLERR)) ? ended : 0));
    }
    return true;
}

void close(Handle socket)
{
    if (socket != none)
        ::close(descriptor(socket));
}

bool connectedPair(Handle (&pair)[2])
{
    int descriptors[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, descriptors) != 0)
        return false;
    pair[0] = descriptors[0];
    pair[1] = descriptors[1];
    return true;
}

void poke(Handle socket)
{
    const char byte = 1;
    // The result can be dropped: if the buffer is full, unread bytes are already there to wake the
    // other end.
    [[maybe_unused]] const auto written = ::send(descriptor(socket), &byte, 1, MSG_NOSIGNAL);
}

Connecting startConnecting(const QHostAddress &address, quint16 port)
{
    sockaddr_storage storage{};
    const auto length = socklen_t(fillSocketAddress<sockaddr_in, sockaddr_in6>(storage, address, port, AF_INET, AF_INET6));
    Connecting connecting;
    // The family was written into the storage by fillSocketAddress(), so that call has to come
    // first.
    const int opened = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (opened < 0) {
        connecting.error = errno;
        return connecting;
    }
    connecting.socket = opened;
    if (::connect(opened, reinterpret_cast<const sockaddr *>(&storage), length) == 0)
        return connecting;
    // EINPROGRESS is the normal answer of a non-blocking connect. With any other error the result
    // still carries the open socket, which remains to be closed.
    if (errno == EINPROGRESS)
        connecting.pending = true;
    else
        connecting.error = errno;
    return connecting;
}

int connectError(Handle socket)
{
    // Reading SO_ERROR also clears it, so a second call would give 0; 0 means the connection has
    // no error.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(descriptor(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

qint64 send(Handle socket, const char *data, qint64 size)
{
    return transferred(::send(descriptor(socket), data, size_t(size), MSG_NOSIGNAL));
}

qint64 receive(Handle socket, char *data, qint64 size)
{
    return transferred(::recv(descriptor(socket), data, size_t(size), 0));
}

void shutdownSending(Handle socket)
{
    ::shutdown(descriptor(socket), SHUT_WR);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace Sockets
