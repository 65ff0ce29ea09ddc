#pragma once

#include "commons/platform/file_identity.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Files and folders through the system's own calls, for a walk that must see
// links as links and take names as they are. Paths are bytes: a name's own bytes
// on POSIX, where a name need not be valid text; UTF-8 on Windows, whose names
// are UTF-16 (never the narrow code page, which loses what it cannot spell).
// Each system has its own source, chosen at build time.
namespace NativeFiles {

QByteArray encodeName(const QString &path);
QString decodeName(const QByteArray &path);

struct Status {
    bool link = false; // the path itself is a link (on Windows also a junction or other reparse point)
    bool exists = false; // false for a broken link, or an entry gone meanwhile
    bool directory = false;
    bool regularFile = false;
    quint32 permissions = 0; // POSIX permission bits; on Windows the usual ones for its kind
    qint64 modified = 0; // seconds since the epoch
    qint64 size = 0;
    FileIdentity identity; // of what the path leads to
};

// What `path` leads to, links followed, and whether it is a link itself; for a walk, one
// look-up for an entry that is not a link.
Status status(const QByteArray &path);
// `path` with every link resolved, "/"-separated; empty when it leads nowhere.
QString canonicalPath(const QByteArray &path);
// Calls `each` with the name of every entry of `directory` but "." and "..",
// until it returns false. Returns the system's reason when the directory cannot
// be read, else nothing.
QString readNames(const QByteArray &directory, const std::function<bool(const QByteArray &)> &each);
// Reads up to `length` bytes of the file at `path` from `offset` into `data`, opening and
// closing it: for many small files, a fraction of what a QFile costs. Sets `done` to the
// bytes read (fewer when the file ends first). Returns the system's reason when the file
// cannot be opened or read, else nothing.
QString readPart(const QByteArray &path, qint64 offset, char *data, qint64 length, qint64 &done);

} // namespace NativeFiles
