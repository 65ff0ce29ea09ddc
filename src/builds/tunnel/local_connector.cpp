#include "builds/tunnel/local_connector.h"

#include "builds/tunnel/stop_request.h"
#include "builds/tunnel/tunnel_errors.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct AddressListDeleter {
    void operator()(addrinfo *list) const { ::freeaddrinfo(list); }
};

// 0 once connected, otherwise the errno of the failure.
int connectOne(const addrinfo &address, SocketDescriptor &socket, const StopRequest &stop)
{
    socket = SocketDescriptor(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (socket.get() < 0)
        return errno;
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    pollfd waits[2] = {{socket.get(), POLLOUT, 0}, {stop.wakeDescriptor(), POLLIN, 0}};
    while (::poll(waits, 2, -1) < 0) {
        if (errno != EINTR)
            return errno;
    }
    if (stop.requested())
        throw TunnelCancelled();
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

} // namespace

SocketDescriptor connectLocally(const QString &host, int port, const StopRequest &stop)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int lookup = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (lookup != 0)
        throw TunnelError{SshTunnelFailure::tunnel,
                          QStringLiteral("%1: %2").arg(host, QString::fromLocal8Bit(::gai_strerror(lookup)))};
    const std::unique_ptr<addrinfo, AddressListDeleter> addresses(found);

    int error = 0;
    for (const addrinfo *address = addresses.get(); address; address = address->ai_next) {
        SocketDescriptor socket;
        error = connectOne(*address, socket, stop);
        if (error == 0)
            return socket;
    }
    throw TunnelError{SshTunnelFailure::tunnel, QStringLiteral("Cannot connect to %1:%2: %3")
                                                    .arg(host)
                                                    .arg(port)
                                                    .arg(QString::fromLocal8Bit(std::strerror(error)))};
}
