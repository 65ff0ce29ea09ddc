#pragma once

#include <QByteArray>
#include <QString>

// Replaces `path` by `content` in one step (a reader sees the old file or the new
// one), the file being readable by the service's user only from the moment it
// exists. False when it could not be written; `path` is then unchanged.
bool writePrivateFile(const QString &path, const QByteArray &content);
