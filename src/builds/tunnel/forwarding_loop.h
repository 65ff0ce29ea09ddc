#pragma once

#include "builds/tunnel/forwarded_connection.h"
#include "builds/tunnel/tunnel_settings.h"

#include <libssh/libssh.h>

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class SshConnection;
class StopRequest;

// Serves the connections that the machine forwards once it listens: each is
// joined to the local address, all are copied at once, and one poll() waits on
// the session, the local sockets and the stop request together.
class ForwardingLoop {
public:
    using StatusReport = std::function<void(const SshTunnelStatus &)>;

    ForwardingLoop(SshConnection &connection, const StopRequest &stop, QString localHost, int localPort,
                   StatusReport report);
    ~ForwardingLoop();

    // Returns never: throws TunnelCancelled once stopped, TunnelError on a failure.
    [[noreturn]] void run();

private:
    // Reads the session socket, accepting new connections, while bytes keep coming.
    void readSession();
    void accept(ssh_channel channel);
    void pumpConnections();
    // Returns whether the session socket has something to read.
    bool waitForProgress();
    // Reports a new count of connections at once, moved bytes at most every interval.
    void reportStatus(bool connectionsChanged);

    SshConnection &m_connection;
    const StopRequest &m_stop;
    QString m_localHost;
    int m_localPort;
    StatusReport m_report;
    std::vector<std::unique_ptr<ForwardedConnection>> m_connections;
    SshTunnelStatus m_status;
    SshTunnelStatus m_reported;
    std::chrono::steady_clock::time_point m_lastReport;
};
