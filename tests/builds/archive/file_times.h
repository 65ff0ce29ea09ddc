#pragma once

#include <QString>

// Sets when a file or a folder was last modified, in seconds since the epoch. A
// folder cannot be opened as a QFile, and MinGW's std::filesystem sets no folder's
// time: each system has its own call.
bool setModifiedTime(const QString &path, qint64 seconds);
