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
// joined to the local address, all are copied at once, and one wait covers
// the session, the local sockets and the stop request together. At most
// `maxConnections` are served at once; one more is closed as soon as it comes,
// as is one whose local connection cannot be opened. Neither ends the tunnel.
class ForwardingLoop {
public:
    static constexpr size_t maxConnections = 64;

    struct Reports {
        std::function<void(const SshTunnelStatus &)> status;
        // Why one forwarded connection was closed without reaching the local address.
        std::function<void(const QString &)> connectionFailed;
    };

    ForwardingLoop(SshConnection &connection, const StopRequest &stop, QString localHost, int localPort,
                   Reports reports);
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
    Reports m_reports;
    std::vector<std::unique_ptr<ForwardedConnection>> m_connections;
    SshTunnelStatus m_status;
    SshTunnelStatus m_reported;
    std::chrono::steady_clock::time_point m_lastReport;
};
