#pragma once

#include "builds/tunnel/socket_descriptor.h"

#include <QString>

class StopRequest;

// Opens a non-blocking TCP connection to `host`:`port` on this computer's side,
// trying each address of the host in turn. Waits until it is open; throws
// TunnelError when no address takes it, TunnelCancelled when stopped meanwhile.
SocketDescriptor connectLocally(const QString &host, int port, const StopRequest &stop);
