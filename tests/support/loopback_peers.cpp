/*
 * Runs both ends of loopback connections for tests: servers that accept on one thread and serve
 * each connection on another, and a client that polls with time limits. start() launches the
 * accept loop, which records each socket and its thread under the mutex. stop() wakes that loop,
 * ends the recorded connections, joins the threads and only then closes the sockets. The serve()
 * methods read until the peer ends or a call fails, then end their own sending side, which the
 * client sees as the end of the data.
 */
#include "loopback_peers.h"

#include "loopback_sockets.h"
#include "test_sshd.h"

#include <QDeadlineTimer>
#include <QTcpServer>

#include <algorithm>

namespace {

// One wait on one socket; false when the time ran out or the wait failed.
bool waitFor(Sockets::Handle socket, short events, int timeoutMs)
{
    Sockets::Wait wait{socket, events};
    return Sockets::waitFor({&wait, 1}, timeoutMs) && wait.found;
}

// Sends all of `data`, waiting while the socket takes no more.
bool sendAll(Sockets::Handle socket, const char *data, qint64 size, int timeoutMs = 30000)
{
    // The waits share one deadline: after 20000 ms of the default 30000, the next wait may last at
    // most 10000.
    const QDeadlineTimer deadline(timeoutMs);
    while (size > 0) {
        const qint64 sent = Sockets::send(socket, data, size);
        if (sent == Sockets::wouldBlock) {
            if (!waitFor(socket, Sockets::writable, int(deadline.remainingTime())))
                return false;
            continue;
        }
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// Receives what there is, waiting for it on a blocking socket; 0 at the end,
// negative on a failure.
qint64 receiveBlocking(Sockets::Handle socket, std::vector<char> &buffer)
{
    qint64 count;
    while ((count = Sockets::receive(socket, buffer.data(), qint64(buffer.size()))) == Sockets::wouldBlock) { }
    return count;
}

} // namespace

LoopbackServer::LoopbackServer()
{
    m_listener = LoopbackSockets::listen(m_port);
}

LoopbackServer::~LoopbackServer()
{
    Sockets::close(m_listener);
}

// The new thread calls serve() virtually, so this must run while the object is already, and still,
// of the subclass's type.
void LoopbackServer::start()
{
    m_acceptor = std::thread([this] { acceptLoop(); });
}

void LoopbackServer::stop()
{
    // A connection of its own wakes the blocked accept(); blocked connections are ended.
    m_stopping = true;
    // The flag is set before this connection is made, so the accept() it wakes finds m_stopping
    // true and the loop returns.
    const Sockets::Connecting wake = Sockets::startConnecting(QHostAddress::LocalHost, quint16(m_port));
    m_acceptor.join();
    Sockets::close(wake.socket);
    {
        std::lock_guard guard(m_mutex);
        for (const Sockets::Handle socket : m_sockets)
            LoopbackSockets::shutdown(socket);
    }
    // With the acceptor joined, nothing appends to m_connections any more. The sockets are closed
    // only after these joins, since a closed handle could be reused while a thread still works on
    // it.
    for (std::thread &connection : m_connections)
        connection.join();
    for (const Sockets::Handle socket : m_sockets)
        Sockets::close(socket);
}

void LoopbackServer::acceptLoop()
{
    for (;;) {
        const Sockets::Handle socket = LoopbackSockets::accept(m_listener);
        if (socket == Sockets::none)
            return;
        if (m_stopping) {
            Sockets::close(socket);
            return;
        }
        std::lock_guard guard(m_mutex);
        m_sockets.push_back(socket);
        m_connections.emplace_back([this, socket] { serve(socket); });
    }
}

// The handle is left open here because stop() closes it; only the sending side ends, so the peer
// reads everything echoed and then the end.
void EchoServer::serve(Sockets::Handle socket)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const qint64 count = receiveBlocking(socket, buffer);
        if (count <= 0 || !sendAll(socket, buffer.data(), count))
            break;
    }
    Sockets::shutdownSending(socket);
}

void ByteSink::serve(Sockets::Handle socket)
{
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const qint64 count = receiveBlocking(socket, buffer);
        if (count <= 0)
            break;
        // Atomic, so the test's thread can read received() while the transfer runs.
        m_received += count;
    }
    Sockets::shutdownSending(socket);
}

LoopbackClient::LoopbackClient(int port)
{
    const Sockets::Connecting connecting = Sockets::startConnecting(QHostAddress::LocalHost, quint16(port));
    // A pending connect turns writable when it fails as well as when it succeeds, so
    // connectError() has to tell which. On failure m_socket stays none and isConnected() is false.
    const bool connected =
        connecting.error == 0
        && (!connecting.pending
            || (waitFor(connecting.socket, Sockets::writable, 10000) && Sockets::connectError(connecting.socket) == 0));
    if (connected)
        m_socket = connecting.socket;
    else
        Sockets::close(connecting.socket);
}

LoopbackClient::~LoopbackClient()
{
    Sockets::close(m_socket);
}

bool LoopbackClient::send(const QByteArray &bytes)
{
    return sendAll(m_socket, bytes.constData(), bytes.size());
}

// The time limit applies to each wait, not to the whole call: every arrival starts it anew. What
// came before a timeout or the end is still returned, cut to its real length.
QByteArray LoopbackClient::receive(qsizetype count, int timeoutMs)
{
    QByteArray received(count, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < count && waitFor(m_socket, Sockets::readable, timeoutMs)) {
        const qint64 got = Sockets::receive(m_socket, received.data() + filled, count - filled);
        if (got == Sockets::wouldBlock)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    received.truncate(filled);
    return received;
}

void LoopbackClient::endSending()
{
    Sockets::shutdownSending(m_socket);
}

// Takes one byte to tell the end (0) from more data, so a byte that did arrive is lost to later
// reads.
bool LoopbackClient::waitForEnd(int timeoutMs)
{
    char byte;
    return waitFor(m_socket, Sockets::readable, timeoutMs) && Sockets::receive(m_socket, &byte, 1) == 0;
}

QByteArray LoopbackClient::exchange(const QByteArray &payload, int timeoutMs)
{
    QByteArray received;
    std::vector<char> buffer(64 * 1024);
    qsizetype sent = 0;
    bool ended = payload.isEmpty();
    if (ended)
        endSending();
    for (;;) {
        // Writability is asked for only while there is something to send; an idle socket is nearly
        // always writable and would make every later wait return at once.
        Sockets::Wait wait{m_socket, short(Sockets::readable | (ended ? 0 : Sockets::writable))};
        if (!Sockets::waitFor({&wait, 1}, timeoutMs) || !wait.found)
            return received;
        if (wait.found & Sockets::writable) {
            // With 150000 bytes and sends that take all they are given, the chunks are 65536,
            // 65536 and 18928. A send that takes less just moves `sent` by that much.
            const qint64 chunk = std::min<qint64>(payload.size() - sent, qint64(buffer.size()));
            const qint64 count = Sockets::send(m_socket, payload.constData() + sent, chunk);
            if (count > 0)
                sent += count;
            if (sent == payload.size()) {
                ended = true;
                endSending();
            }
        }
        if (wait.found & (Sockets::readable | Sockets::ended)) {
            const qint64 count = Sockets::receive(m_socket, buffer.data(), qint64(buffer.size()));
            if (count == 0 || count == Sockets::failed)
                return received;
            if (count > 0)
                received.append(buffer.data(), count);
        }
    }
}

// The system picks the port, and the listener is gone on return, so nothing holds the port until
// the caller binds it.
int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
