#include "builds/archive/piece_compressor.h"

#include "commons/platform/native_files.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

namespace {

constexpr int deflateLevel = 6;
constexpr int sampleLevel = 1;
constexpr qint64 sampleSize = 64 * 1024;
// A sample that does not shrink below this share of its size marks data that does not
// compress (images, archives): it is stored, which costs a copy instead of a search.
constexpr double incompressibleRatio = 0.97;
constexpr qint64 windowSize = 32 * 1024;
constexpr qint64 storedBlockSize = 0xFFFF;

} // namespace

struct Compressors::State {
    ~State()
    {
        libdeflate_free_compressor(m_sampler);
        libdeflate_free_compressor(m_compressor);
        if (m_streamReady)
            deflateEnd(&m_stream);
    }

    libdeflate_compressor *sampler()
    {
        if (!m_sampler)
            m_sampler = libdeflate_alloc_compressor(sampleLevel);
        return m_sampler;
    }

    libdeflate_compressor *compressor()
    {
        if (!m_compressor)
            m_compressor = libdeflate_alloc_compressor(deflateLevel);
        return m_compressor;
    }

    // A raw deflate stream, reset for a new piece.
    z_stream *stream()
    {
        if (!m_streamReady)
            m_streamReady = deflateInit2(&m_stream, deflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        else
            deflateReset(&m_stream);
        return m_streamReady ? &m_stream : nullptr;
    }

private:
    libdeflate_compressor *m_sampler = nullptr;
    libdeflate_compressor *m_compressor = nullptr;
    z_stream m_stream{};
    bool m_streamReady = false;
};

Compressors::Compressors()
    : m_state(std::make_unique<State>())
{
}

Compressors::~Compressors() = default;

namespace {

qint64 storedSize(qint64 length)
{
    return length + 5 * std::max<qint64>(1, (length + storedBlockSize - 1) / storedBlockSize);
}

bool compresses(Compressors::State &compressors, const char *data, qint64 length)
{
    if (length < sampleSize)
        return true;
    QByteArray sample(qsizetype(sampleSize * incompressibleRatio), Qt::Uninitialized);
    return libdeflate_deflate_compress(compressors.sampler(), data, sampleSize, sample.data(), sample.size()) != 0;
}

// A whole file in one call; none when the result would not beat storing the data.
std::optional<QByteArray> deflateWhole(Compressors::State &compressors, const char *data, qint64 length)
{
    QByteArray out(qsizetype(storedSize(length) - 1), Qt::Uninitialized);
    const size_t written = libdeflate_deflate_compress(compressors.compressor(), data, length, out.data(), out.size());
    if (written == 0)
        return std::nullopt;
    out.truncate(qsizetype(written));
    return out;
}

// One chunk of a large file, primed with the data before it so matches reach back across
// the cut as they would in one pass; the stream stays open unless the chunk is the last.
std::optional<QByteArray> deflateChunk(Compressors::State &compressors, const QByteArray &window, const char *data,
                                       qint64 length, bool last)
{
    z_stream *stream = compressors.stream();
    if (!stream)
        return std::nullopt;
    if (!window.isEmpty())
        deflateSetDictionary(stream, reinterpret_cast<const Bytef *>(window.constData()), uInt(window.size()));
    QByteArray out(qsizetype(deflateBound(stream, uLong(length)) + 64), Qt::Uninitialized);
    stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream->avail_in = uInt(length);
    for (;;) {
        if (stream->total_out == uLong(out.size()))
            out.resize(out.size() * 2);
        stream->next_out = reinterpret_cast<Bytef *>(out.data() + stream->total_out);
        stream->avail_out = uInt(out.size() - qsizetype(stream->total_out));
        const int status = deflate(stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (status == Z_STREAM_ERROR)
            return std::nullopt;
        if (last ? status == Z_STREAM_END : stream->avail_in == 0 && stream->avail_out > 0)
            break;
    }
    out.truncate(qsizetype(stream->total_out));
    return out;
}

} // namespace

CompressedPiece compressPiece(const PieceJob &job, Compressors &compressors)
{
    Compressors::State &state = compressors.state();
    CompressedPiece piece;
    piece.last = job.last;
    piece.length = job.length;
    const qint64 windowLength = job.isWholeFile() ? 0 : std::min(job.offset, windowSize);
    QByteArray data(qsizetype(windowLength + job.length), Qt::Uninitialized);
    qint64 read = 0;
    const QString error = NativeFiles::readPart(NativeFiles::encodeName(job.path), job.offset - windowLength,
                                                data.data(), data.size(), read);
    if (!error.isEmpty()) {
        piece.error = QStringLiteral("Could not read \"%1\": %2").arg(job.name, error);
        return piece;
    }
    if (read != data.size()) {
        piece.error = QStringLiteral("\"%1\" changed while the project was being packed").arg(job.name);
        return piece;
    }
    const char *own = data.constData() + windowLength;
    piece.crc32 = libdeflate_crc32(0, own, size_t(job.length));

    if (compresses(state, own, job.length)) {
        if (job.isWholeFile()) {
            if (std::optional<QByteArray> deflated = deflateWhole(state, own, job.length)) {
                piece.bytes = std::move(*deflated);
                return piece;
            }
        } else {
            std::optional<QByteArray> deflated =
                deflateChunk(state, data.first(windowLength), own, job.length, job.last);
            if (!deflated)
                piece.error = QStringLiteral("Could not compress \"%1\"").arg(job.name);
            piece.bytes = std::move(deflated).value_or(QByteArray());
            return piece;
        }
    }
    data.remove(0, windowLength);
    piece.bytes = std::move(data);
    piece.stored = true;
    return piece;
}
