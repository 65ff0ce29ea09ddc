#pragma once

#include <QMetaType>
#include <QString>

// Where an SSH tunnel goes: the build machine, and the address on this computer
// that the machine's forwarded port reaches.
struct SshTunnelSettings {
    QString machineAddress;
    int sshPort = 22;
    QString password;
    int remotePort = 0;
    QString localHost;
    int localPort = 0;
    // The SHA-256 fingerprint ("SHA256:…") the machine's host key must have; empty
    // accepts the key presented, which is then reported for pinning.
    QString pinnedHostKey;
};

// What a tunnel carries, for a status line.
struct SshTunnelStatus {
    int openConnections = 0;
    qint64 bytesToLocal = 0; // from the machine to this computer
    qint64 bytesToMachine = 0;

    friend bool operator==(const SshTunnelStatus &, const SshTunnelStatus &) = default;
};
Q_DECLARE_METATYPE(SshTunnelStatus)

// Which step of a tunnel failed; each has its own developer-log line.
enum class SshTunnelFailure {
    open, // reaching the machine, or a host key other than the pinned one
    tunnel, // the login, a local connection, or the connection ending while forwarding
    forwardRefused,
};
