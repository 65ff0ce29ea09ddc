#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <chrono>

// Where an SSH tunnel goes: the build machine, and the address on this computer
// that the machine's forwarded port reaches.
struct SshTunnelSettings {
    QString machineAddress;
    int sshPort = 22;
    QString password;
    int remotePort = 0;
    QString localHost;
    int localPort = 0;
    // The fingerprints ("SHA256:…") of the machine's host keys as the service gives
    // them: the key presented must be one of them. Without any, the key is checked
    // against the one pinned for the machine's address and port in the file
    // `hostKeyPinsFile`, and pinned there when none is.
    QStringList hostKeyFingerprints;
    QString hostKeyPinsFile;
    // How long the machine may take over each step before forwarding: reaching it
    // with the key exchange, the login, the forward request.
    std::chrono::milliseconds answerLimit = std::chrono::seconds(20);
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
    open, // reaching the machine, a host key that is not the expected one, or no answer in time
    tunnel, // the login, or the connection ending while forwarding; a local connection
            // that cannot be opened closes only its own forwarded connection
    forwardRefused,
};
