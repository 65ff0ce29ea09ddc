#pragma once

#include "commons/platform/sockets.h"

// The blocking socket calls of the tests' loopback peers that the client itself
// never makes. Each system has its own source, chosen at build time.
namespace LoopbackSockets {

// A listening socket on 127.0.0.1 at a free port, which `port` is set to.
Sockets::Handle listen(int &port);
// The next connection to `listener`; none once the listener failed.
Sockets::Handle accept(Sockets::Handle listener);
// Ends both ways of a connection, waking a thread blocked on it.
void shutdown(Sockets::Handle socket);

} // namespace LoopbackSockets
