#include "builds/archive/deflate_joint.h"

#include <zlib.h>

#include <array>

namespace {

// Where a block header starts: its first bit, BFINAL.
struct BitPosition {
    qsizetype byte = 0;
    int bit = 0;
};

// With `unused` bits left in the last byte read, the next bit is the first of those, or
// the first of the next byte.
BitPosition nextBit(qsizetype bytesRead, int unused)
{
    return unused == 0 ? BitPosition{bytesRead, 0} : BitPosition{bytesRead - 1, 8 - unused};
}

} // namespace

struct DeflateJoint::Inflater {
    Inflater() { ready = inflateInit2(&stream, -15) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }

    z_stream stream{};
    bool ready = false;
    std::array<Bytef, 64 * 1024> scratch; // what inflate writes, looked at by nobody
};

DeflateJoint::DeflateJoint()
    : m_inflater(std::make_unique<Inflater>())
{
}

DeflateJoint::~DeflateJoint() = default;

bool DeflateJoint::leaveOpen(QByteArray &stream)
{
    if (!m_inflater->ready || stream.isEmpty())
        return false;
    z_stream &inflater = m_inflater->stream;
    inflateReset(&inflater);
    inflater.next_in = reinterpret_cast<Bytef *>(stream.data());
    inflater.avail_in = uInt(stream.size());
    BitPosition lastHeader;
    int unusedAtEnd = -1;
    for (;;) {
        inflater.next_out = m_inflater->scratch.data();
        inflater.avail_out = uInt(m_inflater->scratch.size());
        const int status = inflate(&inflater, Z_BLOCK);
        if (status == Z_STREAM_END)
            break;
        if (status != Z_OK)
            return false; // damaged, or it ends before its last block does
        // Stopped between two blocks, with the bits left in the last byte read.
        if (const int stop = inflater.data_type; stop & 128) {
            const int unused = stop & 7;
            if (stop & 64)
                unusedAtEnd = unused; // after the last block
            else
                lastHeader = nextBit(stream.size() - qsizetype(inflater.avail_in), unused);
        }
    }
    if (inflater.avail_in != 0 || unusedAtEnd < 0)
        return false; // more than one stream

    const int unused = unusedAtEnd;
    char &lastByte = stream[stream.size() - 1];
    lastByte = char(quint8(lastByte) & (0xFF >> unused));
    stream[lastHeader.byte] = char(quint8(stream[lastHeader.byte]) & ~(1 << lastHeader.bit));
    // The empty stored block: BFINAL 0 and BTYPE 00 in the bits left (or in a new byte
    // where fewer than three are), padding to the byte boundary, then length 0 and its
    // complement.
    if (unused < 3)
        stream.append('\0');
    stream.append("\x00\x00\xFF\xFF", 4);
    return true;
}
