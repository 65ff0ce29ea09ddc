/*
 * Drives the tunnel on the calling thread, turn by turn: read the session, pump the connections,
 * check that the session is alive, then wait. Reading the session can place channel bytes in the
 * connections' buffers through their callbacks, and pumping then passes them on. m_status holds
 * the running totals and m_reported the last ones handed out, so a difference between them means a
 * report is still due.
 */
#include "builds/tunnel/forwarding_loop.h"

#include "builds/tunnel/local_connector.h"
#include "builds/tunnel/ssh_connection.h"
#include "builds/tunnel/stop_request.h"
#include "builds/tunnel/tunnel_errors.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds reportInterval(250);
constexpr int maxReadsPerTurn = 64;

} // namespace

ForwardingLoop::ForwardingLoop(SshConnection &connection, const StopRequest &stop, QString localHost, int localPort,
                               Reports reports)
    : m_connection(connection)
    , m_stop(stop)
    , m_localHost(std::move(localHost))
    , m_localPort(localPort)
    , m_reports(std::move(reports))
{
}

ForwardingLoop::~ForwardingLoop() = default;

void ForwardingLoop::run()
{
    // The first turn reads without waiting, as libssh may already hold forwarded channels.
    bool sessionReadable = true;
    for (;;) {
        if (sessionReadable)
            readSession();
        pumpConnections();
        m_connection.checkAlive();
        sessionReadable = waitForProgress();
        // The stop request's socket is among those waited for, so a stop also ends an idle wait
        // and is seen here.
        if (m_stop.requested())
            throw TunnelCancelled();
    }
}

void ForwardingLoop::readSession()
{
    // libssh reads at most 4 KiB from the socket per call; going on while the
    // socket has more saves a wait of this loop for each of them.
    for (int read = 0; read < maxReadsPerTurn; ++read) {
        // A call may return no channel and still have read data for existing ones; the byte count
        // tells that from a drained socket.
        const uint64_t before = m_connection.bytesRead();
        if (ssh_channel channel = ssh_channel_open_forward_port(m_connection.session(), 0, nullptr, nullptr, nullptr))
            accept(channel);
        else if (m_connection.bytesRead() == before)
            return;
    }
}

void ForwardingLoop::accept(ssh_channel channel)
{
    // Freeing an open channel closes it: the machine ends that connection.
    if (m_connections.size() >= maxConnections) {
        ssh_channel_free(channel);
        return;
    }
    // One at a time, as they came.
    SocketDescriptor local;
    // The channel belongs to this function until a ForwardedConnection takes it, so both failure
    // paths free it. A TunnelError costs only this connection; other exceptions leave the loop.
    try {
        local = connectLocally(m_localHost, m_localPort, m_stop);
    } catch (const TunnelError &error) {
        ssh_channel_free(channel);
        m_reports.connectionFailed(error.message);
        return;
    } catch (...) {
        ssh_channel_free(channel);
        throw;
    }
    m_connections.push_back(std::make_unique<ForwardedConnection>(channel, std::move(local)));
    m_status.openConnections = int(m_connections.size());
}

void ForwardingLoop::pumpConnections()
{
    for (const auto &connection : m_connections) {
        const ForwardedConnection::Moved moved = connection->pump();
        m_status.bytesToLocal += moved.toLocal;
        m_status.bytesToMachine += moved.toMachine;
    }
    // Finished connections go before the wait, which then covers only live ones.
    std::erase_if(m_connections, [](const auto &connection) { return connection->finished(); });
    m_status.openConnections = int(m_connections.size());
    reportStatus(m_status.openConnections != m_reported.openConnections);
}

void ForwardingLoop::reportStatus(bool connectionsChanged)
{
    if (m_status == m_reported)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!connectionsChanged && now - m_lastReport < reportInterval)
        return;
    m_reports.status(m_status);
    m_reported = m_status;
    m_lastReport = now;
}

bool ForwardingLoop::waitForProgress()
{
    std::vector<Sockets::Wait> waits;
    waits.reserve(m_connections.size() + 2);
    // Slots 0 and 1 are fixed and connection i sits in slot i + 2, so even a connection with
    // nothing to wait for must fill its slot.
    waits.push_back({m_stop.wakeSocket(), Sockets::readable});
    waits.push_back({m_connection.socket(), m_connection.pollEvents()});
    for (const auto &connection : m_connections) {
        const short events = connection->pollEvents();
        // A socket with nothing to wait for is left out, so that its hang-up does not wake the loop.
        waits.push_back({events ? connection->localSocket() : Sockets::none, events});
    }
    // Moved bytes not yet reported wake the loop once the interval is over.
    int timeout = -1;
    if (m_status != m_reported) {
        // If the last report was 100 ms ago, this waits at most 150 ms; rounding up keeps the loop
        // from waking just too early, and an overdue report gives 0.
        const auto due = m_lastReport + reportInterval - std::chrono::steady_clock::now();
        timeout = int(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(due).count()));
    }
    // Work already in memory raises no socket event, so a sleep could leave it lying; a timeout of
    // 0 still collects what the sockets have.
    if (std::any_of(m_connections.begin(), m_connections.end(),
                    [](const auto &connection) { return connection->canProgress(); }))
        timeout = 0;
    if (!Sockets::waitFor(waits, timeout))
        throw TunnelError{SshTunnelFailure::tunnel, QStringLiteral("waiting on the sockets failed")};

    for (size_t index = 0; index < m_connections.size(); ++index)
        m_connections[index]->polled(waits[index + 2].found);
    if (waits[1].found & Sockets::writable)
        m_connection.flush();
    // A timeout of -1 means that nothing was unreported before the wait, and waiting moves no
    // bytes.
    if (timeout >= 0)
        reportStatus(false);
    // An ended socket counts as readable, so that the next turn reads the session instead of
    // skipping it.
    return waits[1].found & (Sockets::readable | Sockets::ended);
}
