#pragma once

#include <QString>

#include <optional>

// The SSH tunnel settings chosen on the start form for a configuration build.
struct TunnelInformation {
    int port = 0;
    QString host;
    std::optional<int> remotePort;
};
