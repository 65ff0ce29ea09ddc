#pragma once

#include "builds/tunnel/tunnel_settings.h"

#include <QString>

// Thrown on the tunnel's thread only, and caught there: a step that failed.
struct TunnelError {
    SshTunnelFailure kind;
    QString message;
};

// Thrown on the tunnel's thread only, and caught there: close() was asked for.
struct TunnelCancelled { };
