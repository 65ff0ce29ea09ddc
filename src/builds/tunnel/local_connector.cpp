/*
 * Resolves a host name and returns the first socket that connects, blocking the calling thread
 * throughout. The addresses are tried one after another, each wait also watching the stop request,
 * so a stop ends the attempt at once instead of moving on to the next address. The lookup itself
 * cannot be interrupted.
 */
#include "builds/tunnel/local_connector.h"

#include "builds/tunnel/stop_request.h"
#include "builds/tunnel/tunnel_errors.h"

#include <QHostInfo>

namespace {

// 0 once connected, otherwise the system's error of the failure.
int connectOne(const QHostAddress &address, quint16 port, SocketDescriptor &socket, const StopRequest &stop)
{
    const Sockets::Connecting connecting = Sockets::startConnecting(address, port);
    socket = SocketDescriptor(connecting.socket);
    if (!connecting.pending)
        return connecting.error;
    Sockets::Wait waits[2] = {{socket.get(), Sockets::writable}, {stop.wakeSocket(), Sockets::readable}};
    // An interrupted wait found nothing and is waited again.
    while (Sockets::waitFor(waits, -1) && !waits[0].found && !waits[1].found) { }
    // Asked before the connection's result, so a stop wins when both sockets become ready
    // together.
    if (stop.requested())
        throw TunnelCancelled();
    // A socket turns writable when connecting fails too; only its error tells the two apart.
    return Sockets::connectError(socket.get());
}

} // namespace

SocketDescriptor connectLocally(const QString &host, int port, const StopRequest &stop)
{
    // On this thread, outside any event loop: the lookup is waited for here.
    const QHostInfo found = QHostInfo::fromName(host);
    if (found.error() != QHostInfo::NoError || found.addresses().isEmpty())
        throw TunnelError{SshTunnelFailure::tunnel, QStringLiteral("%1: %2").arg(host, found.errorString())};

    int error = 0;
    for (const QHostAddress &address : found.addresses()) {
        // A new owner on each turn closes the failed socket before the next address is tried.
        // `error` keeps the last failure for the message below.
        SocketDescriptor socket;
        error = connectOne(address, quint16(port), socket, stop);
        if (error == 0)
            return socket;
    }
    throw TunnelError{SshTunnelFailure::tunnel, QStringLiteral("Cannot connect to %1:%2: %3")
                                                    .arg(host)
                                                    .arg(port)
                                                    .arg(Sockets::errorText(error))};
}
