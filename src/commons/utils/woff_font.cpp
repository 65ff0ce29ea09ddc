/*
 * Rebuilds a plain font from a WOFF file in two passes. The first reads the table directory and
 * adds up the unpacked sizes, so an oversized font is refused before any table is unpacked. The
 * second writes the font header and directory, then the table data in the same order, which is
 * what makes the offsets computed beforehand correct. A table that cannot be unpacked fails the
 * whole font.
 */
#include "commons/utils/woff_font.h"

#include <QList>
#include <QtEndian>

namespace {

constexpr qsizetype headerSize = 44;
constexpr qsizetype woffEntrySize = 20;
constexpr qsizetype sfntHeaderSize = 12;
constexpr qsizetype sfntEntrySize = 16;

struct Table {
    quint32 tag;
    quint32 offset;
    quint32 packedLength;
    quint32 length;
    quint32 checksum;
};

// Reads big-endian, as both formats store numbers; the caller checks that four bytes exist at
// `at`.
quint32 read32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint16 read16(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

void put32(QByteArray &bytes, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char *>(&big), 4);
}

void put16(QByteArray &bytes, quint16 value)
{
    const quint16 big = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char *>(&big), 2);
}

// Rounds up to a multiple of four, where tables must start: 5 gives 8, and 8 stays 8.
qsizetype padded(qsizetype size)
{
    return (size + 3) & ~qsizetype(3);
}

// The table's bytes as the plain font has them: zlib-packed when smaller so.
std::optional<QByteArray> tableData(const QByteArray &woff, const Table &table)
{
    // The stored bytes must lie inside the file, and a packed table is never longer than its plain
    // form.
    if (qsizetype(table.offset) + qsizetype(table.packedLength) > woff.size() || table.packedLength > table.length)
        return std::nullopt;
    const QByteArray stored = woff.mid(table.offset, table.packedLength);
    // Equal lengths mean that the table was stored without compression.
    if (table.packedLength == table.length)
        return stored;
    // qUncompress() takes the zlib stream after its expected size.
    QByteArray framed;
    put32(framed, table.length);
    const QByteArray data = qUncompress(framed + stored);
    // A failed qUncompress() gives an empty array. The length is above zero here, so this catches
    // that too.
    if (data.size() != qsizetype(table.length))
        return std::nullopt;
    return data;
}

} // namespace

std::optional<QByteArray> unpackWoff(const QByteArray &woff, qsizetype limit)
{
    if (woff.size() < headerSize || !woff.startsWith("wOFF"))
        return std::nullopt;
    const quint32 flavor = read32(woff, 4);
    const quint16 count = read16(woff, 12);
    // The whole directory must fit in the file before its entries are read. The header's own
    // figure for the unpacked size allows an early refusal, but the sum below is what decides.
    if (count == 0 || headerSize + count * woffEntrySize > woff.size() || read32(woff, 16) > quint64(limit))
        return std::nullopt;

    QList<Table> tables;
    qsizetype total = sfntHeaderSize + count * sfntEntrySize;
    for (qsizetype index = 0; index < count; ++index) {
        const qsizetype at = headerSize + index * woffEntrySize;
        tables.append({read32(woff, at), read32(woff, at + 4), read32(woff, at + 8), read32(woff, at + 12),
                       read32(woff, at + 16)});
        total += padded(tables.last().length);
        if (total > limit)
            return std::nullopt;
    }

    quint16 power = 1;
    quint16 exponent = 0;
    // Finds the largest power of two within the count, for the header's binary search fields. Ten
    // tables give power 8 and exponent 3, so the fields are 128, 3 and 160 - 128 = 32.
    while (power * 2 <= count) {
        power *= 2;
        ++exponent;
    }
    QByteArray font;
    font.reserve(total);
    put32(font, flavor);
    put16(font, count);
    put16(font, quint16(power * sfntEntrySize));
    put16(font, exponent);
    put16(font, quint16(count * sfntEntrySize - power * sfntEntrySize));
    // Table data starts right after the directory: at 12 + 160 = 172 for ten tables.
    qsizetype offset = sfntHeaderSize + count * sfntEntrySize;
    for (const Table &table : tables) {
        put32(font, table.tag);
        put32(font, table.checksum);
        put32(font, quint32(offset));
        put32(font, table.length);
        // Advances by the padded length, matching the zero bytes appended after each table below.
        offset += padded(table.length);
    }
    for (const Table &table : tables) {
        const std::optional<QByteArray> data = tableData(woff, table);
        if (!data)
            return std::nullopt;
        font += *data;
        font.append(padded(data->size()) - data->size(), '\0');
    }
    return font;
}
