#pragma once

#include "builds/tunnel/tunnel_settings.h"

#include <QString>
#include <QStringList>

// A step that this client refused or gave up by itself; the user is told why in
// the catalogue's words, which only the tunnel's owner may look up.
enum class TunnelRefusal {
    none, // a failure of libssh or the system, told by `message`
    hostKeyNotListed, // arguments: the key presented, the keys the service gave
    hostKeyChanged, // arguments: the key pinned, the key presented
    hostKeyPinsUnusable, // arguments: the pins file, why
    noAnswer, // arguments: the time limit in seconds
};

// Thrown on the tunnel's thread only, and caught there to be reported to the
// tunnel's owner: a step that failed.
struct TunnelError {
    TunnelError() = default;
    TunnelError(SshTunnelFailure kind, QString message)
        : kind(kind)
        , message(std::move(message))
    {
    }
    // Every refusal comes before the forwarding is set up.
    TunnelError(TunnelRefusal refusal, QStringList arguments)
        : refusal(refusal)
        , arguments(std::move(arguments))
    {
    }

    SshTunnelFailure kind = SshTunnelFailure::open;
    QString message;
    TunnelRefusal refusal = TunnelRefusal::none;
    QStringList arguments;
};

// Thrown on the tunnel's thread only, and caught there: close() was asked for.
struct TunnelCancelled { };
