#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

class QIODevice;

// Writes a zip archive front to back onto a device, one entry after the other. Names are
// UTF-8 and entries carry Unix permission bits and modification times. File data is a
// raw deflate stream handed over in pieces; its checksum and sizes follow it in a data
// descriptor, so nothing is ever rewritten. Offsets and sizes must stay below 4 GiB;
// more than 65,535 entries get the zip64 end records.
class ZipWriter {
public:
    struct Entry {
        QString name; // "/"-separated; directories end with "/"
        quint32 permissions = 0;
        qint64 modified = 0; // seconds since the epoch
    };

    explicit ZipWriter(QIODevice &device);

    bool addDirectory(const Entry &entry);

    // A file entry: beginFile, then its deflate stream in any number of pieces, then endFile.
    bool beginFile(const Entry &entry);
    bool writeDeflated(QByteArrayView deflated);
    // `data` as deflate blocks that store it uncompressed; `last` closes the stream.
    bool writeStored(QByteArrayView data, bool last);
    bool endFile(quint32 crc32, qint64 uncompressedSize);

    // Writes the central directory; the archive is complete afterwards.
    bool finish();

    qint64 bytesWritten() const { return m_offset; }
    QString errorString() const { return m_error; }

private:
    bool beginEntry(const Entry &entry, bool directory);
    qint64 localSeconds(qint64 seconds);
    bool write(QByteArrayView bytes);
    bool fail(const QString &message);

    QIODevice &m_device;
    qint64 m_offset = 0;
    qint64 m_entries = 0;
    QByteArray m_centralDirectory;
    qint64 m_entryStart = 0; // where the current file's data starts
    qsizetype m_pendingRecord = -1; // the current file's record in the central directory
    QString m_error;
    QHash<qint64, int> m_localOffsets; // seconds east of UTC, by quarter hour since the epoch
};
