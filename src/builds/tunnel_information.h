#pragma once

#include <QString>

#include <optional>

// The SSH tunnel settings chosen on the start form for a configuration build.
struct TunnelInformation {
    int port = 0;
    QString host;
    std::optional<int> remotePort;

    // The port the build machine listens on: the remote port, or the local port when
    // none is given or the remote one is the machine's own SSH (22) or VNC (5900) port.
    int listeningPort() const { return !remotePort || *remotePort == 22 || *remotePort == 5900 ? port : *remotePort; }
};
