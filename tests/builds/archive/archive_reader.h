#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One entry of a zip archive as libzip reads it back.
struct ReadEntry {
    QString name;
    quint32 mode = 0; // Unix file type and permission bits
    qint64 modified = -1; // seconds since the epoch, from the extended timestamp; -1 without one
    qint64 dosModified = 0; // the MS-DOS time, which has a 2-second step
    quint16 method = 0;
    qint64 compressedSize = 0;
    QByteArray content;
};

// Every entry with its content, checksums verified; `error` says why the archive could
// not be read.
QList<ReadEntry> readArchive(const QString &path, QString *error = nullptr);
QStringList entryNames(const QList<ReadEntry> &entries);

// `unzip -t` finds no fault.
bool unzipTests(const QString &path);
