#pragma once

#include <QString>

// The file in the config folder where the host keys of machines are pinned.
QString defaultHostKeyPinsFile();

// Checks the host key that the machine at `host`:`port` presented against the
// one pinned for that address and port in the file at `path`, one
// "[host]:port SHA256:…" line each, as `known_hosts` has them. The first key seen
// is pinned: the file is replaced as a whole, readable and writable by its owner
// only. Throws TunnelError when another key is pinned, or when the file cannot
// be read or written, since the key could then not be checked the next time.
void checkPinnedHostKey(const QString &path, const QString &host, int port, const QString &fingerprint);
