/*
 * Builds the archive's records in memory and sends them through write(), the only path to the
 * device, which also keeps m_offset. An entry leaves two traces: a local header written at once,
 * and a central record appended to m_centralDirectory, which finish() writes after the last entry.
 * For a file, beginEntry leaves checksum and sizes at zero and endFile patches them into the
 * central record, so endFile must run before the next entry begins. The first failure stays in
 * m_error.
 */
#include "builds/archive/zip_writer.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace {

constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 dataDescriptorSignature = 0x08074b50;
constexpr quint32 centralHeaderSignature = 0x02014b50;
constexpr quint32 zip64EndSignature = 0x06064b50;
constexpr quint32 zip64LocatorSignature = 0x07064b50;
constexpr quint32 endSignature = 0x06054b50;

constexpr quint16 versionNeeded = 20; // deflate and directories
constexpr quint16 versionNeededZip64 = 45;
constexpr quint16 versionMadeByUnix = (3 << 8) | 30;
constexpr quint16 utf8Names = 1 << 11;
constexpr quint16 hasDataDescriptor = 1 << 3;
constexpr quint16 methodStored = 0;
constexpr quint16 methodDeflated = 8;
constexpr quint16 extendedTimestampId = 0x5455;
constexpr quint32 msDosDirectory = 0x10;
// The kinds of file in a Unix mode, as zip tools read them on every system.
constexpr quint32 unixDirectory = 0040000;
constexpr quint32 unixRegularFile = 0100000;
// In a 32-bit zip field this value, all bits set, sends a reader to zip64 data instead, so the
// checks below refuse the limit itself too.
constexpr qint64 zip32Limit = 0xFFFFFFFF;
constexpr qint64 zip32EntryLimit = 0xFFFF;
constexpr qsizetype storedBlockLimit = 0xFFFF;

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// MS-DOS date and time of a local time, given as seconds since the epoch, as zip tools
// expect; limited to 1980..2107. The extended timestamp field carries the exact second.
struct DosTime {
    quint16 time = 0;
    quint16 date = (1 << 5) | 1; // 1980-01-01
};

// Rounded down, where C++ division rounds towards zero.
qint64 floorDivide(qint64 value, qint64 divisor)
{
    // Holds for a positive divisor: -1 / 900 gives 0 with remainder -1, so the result is -1; -900
    // leaves no remainder and gives -1 as well.
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

DosTime dosTime(qint64 localSeconds)
{
    // Read as UTC, the local time's fields come without asking the system again.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(localSeconds, Qt::UTC);
    const QDate date = local.date();
    const QTime time = local.time();
    if (!local.isValid() || date.year() < 1980)
        return {};
    if (date.year() > 2107)
        return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
    // The seconds have five bits and count in twos: 13:45:31 becomes 13 << 11 | 45 << 5 | 15,
    // which is 28079 and reads back as 13:45:30.
    return {quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2)),
            quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day())};
}

QByteArray extendedTimestamp(qint64 secondsSinceEpoch)
{
    QByteArray field;
    put16(field, extendedTimestampId);
    put16(field, 5);
    field.append(char(1)); // modification time present
    // Times that do not fit 32 bits are pinned to the nearest end of the range; a bare cast would
    // wrap them to an unrelated date.
    put32(field, quint32(qint32(std::clamp<qint64>(secondsSinceEpoch, INT32_MIN, INT32_MAX))));
    return field;
}

// Where the checksum and sizes of a file's record sit within that record.
constexpr qsizetype centralCrcOffset = 16;

} // namespace

ZipWriter::ZipWriter(QIODevice &device)
    : m_device(device)
{
}

bool ZipWriter::addDirectory(const Entry &entry)
{
    return beginEntry(entry, true);
}

bool ZipWriter::beginFile(const Entry &entry)
{
    if (!beginEntry(entry, false))
        return false;
    // Taken after the local header went out, so that endFile counts only the file's data.
    m_entryStart = m_offset;
    return true;
}

bool ZipWriter::beginEntry(const Entry &entry, bool directory)
{
    if (m_offset >= zip32Limit)
        return fail(QStringLiteral("The archive is larger than 4 GiB"));
    const QByteArray name = entry.name.toUtf8();
    const QByteArray extra = extendedTimestamp(entry.modified);
    const DosTime time = dosTime(localSeconds(entry.modified));
    // A directory has no data, so its zero checksum and sizes are final and no descriptor follows
    // it.
    const quint16 flags = directory ? utf8Names : utf8Names | hasDataDescriptor;
    const quint16 method = directory ? methodStored : methodDeflated;

    QByteArray local;
    put32(local, localHeaderSignature);
    put16(local, versionNeeded);
    put16(local, flags);
    put16(local, method);
    put16(local, time.time);
    put16(local, time.date);
    put32(local, 0); // checksum and sizes: in the data descriptor
    put32(local, 0);
    put32(local, 0);
    put16(local, quint16(name.size()));
    put16(local, quint16(extra.size()));
    local += name;
    local += extra;

    const quint32 fileType = directory ? unixDirectory : unixRegularFile;
    // A regular file with permissions 0644 has the mode 0x81A4 and gives 0x81A40000; a directory
    // with 0755 gives 0x41ED0010.
    const quint32 attributes = ((fileType | entry.permissions) << 16) | (directory ? msDosDirectory : 0);
    // Kept as an index and not a pointer, since the appends below may move the array.
    m_pendingRecord = m_centralDirectory.size();
    put32(m_centralDirectory, centralHeaderSignature);
    put16(m_centralDirectory, versionMadeByUnix);
    put16(m_centralDirectory, versionNeeded);
    put16(m_centralDirectory, flags);
    put16(m_centralDirectory, method);
    put16(m_centralDirectory, time.time);
    put16(m_centralDirectory, time.date);
    put32(m_centralDirectory, 0); // checksum and sizes: filled in by endFile
    put32(m_centralDirectory, 0);
    put32(m_centralDirectory, 0);
    put16(m_centralDirectory, quint16(name.size()));
    put16(m_centralDirectory, quint16(extra.size()));
    put16(m_centralDirectory, 0); // comment
    put16(m_centralDirectory, 0); // disk
    put16(m_centralDirectory, 0); // internal attributes
    put32(m_centralDirectory, attributes);
    // This must be where the local header starts, so the header is written only after this line:
    // write() moves m_offset on.
    put32(m_centralDirectory, quint32(m_offset));
    m_centralDirectory += name;
    m_centralDirectory += extra;
    ++m_entries;
    return write(local);
}

qint64 ZipWriter::localSeconds(qint64 seconds)
{
    // Time zones change their offset only on a quarter hour, and asking the system for it
    // costs more than all else an entry takes.
    constexpr qint64 quarterHour = 15 * 60;
    // With 1000 seconds the quarter is 1, which starts at 900; if the offset there is 3600, the
    // result is 4600. Rounding down keeps times before 1970 in the quarter that contains them.
    const qint64 quarter = floorDivide(seconds, quarterHour);
    auto offset = m_localOffsets.constFind(quarter);
    if (offset == m_localOffsets.cend())
        offset = m_localOffsets.insert(
            quarter, QDateTime::fromSecsSinceEpoch(quarter * quarterHour, Qt::LocalTime).offsetFromUtc());
    return seconds + *offset;
}

// Pieces are joined as whole bytes, so each must end on a byte boundary. If the stream ends with a
// deflated piece, that piece must carry the final-block bit, because endFile adds nothing to the
// stream.
bool ZipWriter::writeDeflated(QByteArrayView deflated)
{
    return write(deflated);
}

bool ZipWriter::writeStored(QByteArrayView data, bool last)
{
    qsizetype done = 0;
    do {
        // 70,000 bytes become blocks of 65,535 and 4,465, and only the second can carry the final
        // bit.
        const qsizetype length = std::min(data.size() - done, storedBlockLimit);
        const bool lastBlock = last && done + length == data.size();
        // Empty data gets a block only when it closes the stream, since a deflate stream needs a
        // final block even if it holds no bytes.
        if (length == 0 && !lastBlock)
            return true;
        QByteArray header;
        header.append(char(lastBlock ? 1 : 0)); // BFINAL, BTYPE 00, then byte-aligned
        put16(header, quint16(length));
        put16(header, quint16(~length));
        if (!write(header) || !write(data.sliced(done, length)))
            return false;
        done += length;
    } while (done < data.size());
    return true;
}

bool ZipWriter::endFile(quint32 crc32, qint64 uncompressedSize)
{
    const qint64 compressedSize = m_offset - m_entryStart;
    if (compressedSize >= zip32Limit || uncompressedSize >= zip32Limit)
        return fail(QStringLiteral("A file is larger than 4 GiB"));
    char *record = m_centralDirectory.data() + m_pendingRecord + centralCrcOffset;
    qToLittleEndian(crc32, record);
    qToLittleEndian(quint32(compressedSize), record + 4);
    qToLittleEndian(quint32(uncompressedSize), record + 8);

    QByteArray descriptor;
    put32(descriptor, dataDescriptorSignature);
    put32(descriptor, crc32);
    put32(descriptor, quint32(compressedSize));
    put32(descriptor, quint32(uncompressedSize));
    return write(descriptor);
}

bool ZipWriter::finish()
{
    const qint64 directoryOffset = m_offset;
    if (directoryOffset >= zip32Limit)
        return fail(QStringLiteral("The archive is larger than 4 GiB"));
    if (!write(m_centralDirectory))
        return false;
    const qint64 directorySize = m_offset - directoryOffset;

    QByteArray end;
    if (m_entries > zip32EntryLimit) {
        const qint64 zip64EndOffset = m_offset;
        put32(end, zip64EndSignature);
        put64(end, 44); // size of the rest of this record
        put16(end, versionMadeByUnix);
        put16(end, versionNeededZip64);
        put32(end, 0); // this disk
        put32(end, 0); // disk of the central directory
        put64(end, quint64(m_entries));
        put64(end, quint64(m_entries));
        put64(end, quint64(directorySize));
        put64(end, quint64(directoryOffset));
        put32(end, zip64LocatorSignature);
        put32(end, 0);
        put64(end, quint64(zip64EndOffset));
        put32(end, 1); // disks
    }
    // With 70,000 entries this is 65,535, which points readers to the zip64 record for the real
    // count; a count up to the limit is stored as it is.
    const quint16 entries = quint16(std::min(m_entries, zip32EntryLimit));
    put32(end, endSignature);
    put16(end, 0);
    put16(end, 0);
    put16(end, entries);
    put16(end, entries);
    put32(end, quint32(directorySize));
    put32(end, quint32(directoryOffset));
    put16(end, 0); // comment
    return write(end);
}

bool ZipWriter::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    // A short write counts as a failure, and m_offset then stays where it was.
    if (m_device.write(bytes.data(), bytes.size()) != bytes.size())
        return fail(QStringLiteral("Could not write the archive: %1").arg(m_device.errorString()));
    m_offset += bytes.size();
    return true;
}

bool ZipWriter::fail(const QString &message)
{
    // The first message is kept because later failures may only be its consequences. The constant
    // false lets callers report and return in one statement.
    if (m_error.isEmpty())
        m_error = message;
    return false;
}
