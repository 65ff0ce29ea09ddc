#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// The content of a small settings file, or why it could not be read.
struct SmallFileContent {
    QByteArray bytes;
    QString error; // empty when read
};

// Whether something other than a folder is at `path` (links followed), as a
// file that may be read.
bool fileEntryExists(const QString &path);

// Reads a regular file of at most `limit` bytes. A folder, a device or a pipe in
// its place is an error rather than a wait or an endless read.
SmallFileContent readSmallFile(const QString &path, qint64 limit = 1024 * 1024);

// Replaces the file at `path` with `content`: written to a temporary file beside
// it and renamed into place, so a symbolic link there is replaced, never
// followed, and a failed write leaves the old file as it was. Returns the
// reason of a failure, empty on success. With `permissions`, the new file has
// exactly these.
QString replaceFile(const QString &path, const QByteArray &content,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);
