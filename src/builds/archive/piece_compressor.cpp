#include "builds/archive/piece_compressor.h"

#include "builds/archive/deflate_joint.h"
#include "commons/platform/native_files.h"

#include <libdeflate.h>

#include <algorithm>
#include <optional>

namespace {

constexpr int deflateLevel = 6;
constexpr int sampleLevel = 1;
constexpr qint64 sampleSize = 64 * 1024;
// A sample that does not shrink below this share of its size marks data that does not
// compress (images, archives): it is stored, which costs a copy instead of a search.
constexpr double incompressibleRatio = 0.97;
constexpr qint64 storedBlockSize = 0xFFFF;

} // namespace

struct Compressors::State {
    ~State()
    {
        libdeflate_free_compressor(m_sampler);
        libdeflate_free_compressor(m_compressor);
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

    DeflateJoint &joint()
    {
        if (!m_joint)
            m_joint = std::make_unique<DeflateJoint>();
        return *m_joint;
    }

private:
    libdeflate_compressor *m_sampler = nullptr;
    libdeflate_compressor *m_compressor = nullptr;
    std::unique_ptr<DeflateJoint> m_joint;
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

// One piece in one call; none when the result would not beat storing the data. A piece
// other than a file's last is left open for the next one, which starts afresh: matches do
// not reach back across the cut, which costs a few bytes in a mebibyte.
std::optional<QByteArray> deflatePiece(Compressors::State &compressors, const char *data, qint64 length, bool last)
{
    QByteArray out(qsizetype(storedSize(length) - 1), Qt::Uninitialized);
    const size_t written = libdeflate_deflate_compress(compressors.compressor(), data, length, out.data(), out.size());
    if (written == 0)
        return std::nullopt;
    out.truncate(qsizetype(written));
    if (!last && !compressors.joint().leaveOpen(out))
        return std::nullopt;
    return out;
}

} // namespace

CompressedPiece compressPiece(const PieceJob &job, Compressors &compressors)
{
    Compressors::State &state = compressors.state();
    CompressedPiece piece;
    piece.last = job.last;
    piece.length = job.length;
    QByteArray data(qsizetype(job.length), Qt::Uninitialized);
    qint64 read = 0;
    const QString error =
        NativeFiles::readPart(NativeFiles::encodeName(job.path), job.offset, data.data(), data.size(), read);
    if (!error.isEmpty()) {
        piece.error = QStringLiteral("Could not read \"%1\": %2").arg(job.name, error);
        return piece;
    }
    if (read != data.size()) {
        piece.error = QStringLiteral("\"%1\" changed while the project was being packed").arg(job.name);
        return piece;
    }
    piece.crc32 = libdeflate_crc32(0, data.constData(), size_t(job.length));
    if (compresses(state, data.constData(), job.length)) {
        if (std::optional<QByteArray> deflated = deflatePiece(state, data.constData(), job.length, job.last)) {
            piece.bytes = std::move(*deflated);
            return piece;
        }
    }
    piece.bytes = std::move(data);
    piece.stored = true;
    return piece;
}
