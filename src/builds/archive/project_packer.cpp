/*
 * Turns a project listing into a zip at the project's archive path. packListing calls
 * packIntoArchive, which refuses incomplete listings and oversized files before it creates
 * anything, then has ArchiveWriter fill a temporary file that is moved into place at the end.
 * ArchiveWriter walks the listing and matches each file with its pieces from ParallelDeflate, so
 * piecesOf and write() must agree on which items are files and in what order. Failure, an exceeded
 * limit and cancellation travel back as an ArchiveResult.
 */
#include "builds/archive/project_packer.h"

#include "builds/archive/parallel_deflate.h"
#include "builds/archive/project_listing.h"
#include "builds/archive/zip_writer.h"
#include "commons/dev_log.h"
#include "commons/utils/file_replacement.h"

#include <QDir>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace {

// Sizes a zip entry can state without zip64.
constexpr qint64 largestFile = 0xFFFFFFFE;

// Lists the pieces in listing order, the order in which addFile takes them. A file two and a half
// times pieceSize gives three jobs, the third half as long and the only one marked last.
QList<PieceJob> piecesOf(const QList<ArchiveItem> &items)
{
    QList<PieceJob> jobs;
    for (const ArchiveItem &item : items) {
        if (item.directory)
            continue;
        qint64 offset = 0;
        // The body runs once even for an empty file: that gives one job of length 0 marked last,
        // without which addFile would have no piece to end the entry on.
        do {
            const qint64 length = std::min(pieceSize, item.size - offset);
            jobs.append({item.path, item.name, offset, length, offset + length == item.size});
            offset += length;
        } while (offset < item.size);
    }
    return jobs;
}

class ArchiveWriter {
public:
    ArchiveWriter(const ProjectListing &listing, QIODevice &device, const PackOptions &options)
        : m_listing(listing)
        , m_options(options)
        , m_zip(device)
    {
        m_progress.bytesTotal = listing.totalBytes;
        // Directories are left out because only addFile raises filesDone; counting them would keep
        // the progress from reaching its total.
        m_progress.filesTotal = std::count_if(listing.items.begin(), listing.items.end(),
                                              [](const ArchiveItem &item) { return !item.directory; });
    }

    ArchiveResult write()
    {
        // The totals go out before any file is read.
        reportProgress();
        ParallelDeflate deflate(piecesOf(m_listing.items));
        for (const ArchiveItem &item : m_listing.items) {
            const ZipWriter::Entry entry{item.name, item.permissions, item.modified};
            if (item.directory)
                m_zip.addDirectory(entry);
            else if (std::optional<ArchiveResult> stop = addFile(entry, deflate))
                return *stop;
            // The results of the ZipWriter calls are not looked at one by one: the first error
            // stays in m_zip and is picked up here.
            if (std::optional<ArchiveResult> stop = reasonToStop())
                return *stop;
        }
        m_zip.finish();
        return reasonToStop().value_or(ArchiveResult::ok(m_zip.bytesWritten()));
    }

private:
    std::optional<ArchiveResult> addFile(const ZipWriter::Entry &entry, ParallelDeflate &deflate)
    {
        m_zip.beginFile(entry);
        quint32 crc = 0;
        qint64 length = 0;
        for (bool last = false; !last;) {
            const CompressedPiece piece = deflate.next();
            if (!piece.error.isEmpty())
                return ArchiveResult::failed(piece.error);
            // writeStored makes the block headers itself and so needs the last flag; a deflated
            // piece goes out as it is, so its end-of-stream mark must already be in its bytes.
            if (piece.stored)
                m_zip.writeStored(piece.bytes, piece.last);
            else
                m_zip.writeDeflated(piece.bytes);
            // crc32_combine joins the checksum so far with that of the next piece, using only that
            // piece's length. The start value 0 is the checksum of no data, so the first piece's
            // checksum comes out unchanged.
            crc = quint32(crc32_combine(crc, piece.crc32, piece.length));
            length += piece.length;
            last = piece.last;
            if (last) {
                m_zip.endFile(crc, length);
                ++m_progress.filesDone;
            }
            m_progress.bytesDone += piece.length;
            reportProgress();
            if (std::optional<ArchiveResult> stop = reasonToStop())
                return stop;
        }
        return std::nullopt;
    }

    // Refused as soon as the archive passes the limit: the rest could only make it larger.
    std::optional<ArchiveResult> reasonToStop() const
    {
        if (!m_zip.errorString().isEmpty())
            return ArchiveResult::failed(m_zip.errorString());
        if (m_zip.bytesWritten() > m_options.sizeLimit)
            return ArchiveResult::tooLarge();
        if (m_options.cancelled && *m_options.cancelled)
            return ArchiveResult::cancelled();
        return std::nullopt;
    }

    void reportProgress() const
    {
        if (m_options.onProgress)
            m_options.onProgress(m_progress);
    }

    const ProjectListing &m_listing;
    const PackOptions &m_options;
    ZipWriter m_zip;
    PackProgress m_progress;
};

ArchiveResult packIntoArchive(const QString &folder, const ProjectListing &listing, const PackOptions &options)
{
    // A listing with parts missing would make an archive that lacks them.
    if (!listing.error.isEmpty())
        return ArchiveResult::failed(listing.error);
    // Unlike zip -r, which follows a loop until the system refuses the path: the log says where.
    for (const LeftOutEntry &entry : listing.leftOut) {
        if (entry.loopBackTo)
            devLog(QStringLiteral("Archive: left out %1, a link back to %2 (a loop)")
                       .arg(entry.name,
                            entry.loopBackTo->isEmpty() ? QStringLiteral("the project folder") : *entry.loopBackTo));
    }
    // The user agreed to these before packing: the log names them too.
    for (const OutsideLink &link : listing.outsideLinks)
        devLog(QStringLiteral("Archive: %1 leads outside the project, to %2").arg(link.name, link.target));
    for (const ArchiveItem &item : listing.items) {
        // The first size refused is 0xFFFFFFFF, the same bound as in ZipWriter::endFile, so a file
        // listed as too large fails here before any compressing is done.
        if (item.size > largestFile)
            return ArchiveResult::failed(
                QStringLiteral("\"%1\" is too large for the archive (4 GiB or more)").arg(item.name));
    }

    const QString target = archivePath(folder);
    // The file sits in the target's own folder, so the move stays within one directory. An early
    // return below destroys the object, and QTemporaryFile then deletes what was written.
    auto temporary = std::make_unique<QTemporaryFile>(target + QStringLiteral(".XXXXXX"));
    if (!temporary->open())
        return ArchiveResult::failed(QStringLiteral("Could not create the archive: %1").arg(temporary->errorString()));
    const ArchiveResult result = ArchiveWriter(listing, *temporary, options).write();
    if (!result.isOk())
        return result;
    // Writes are buffered, so a full disk may show only here; the file must not be moved before
    // this succeeds.
    if (!temporary->flush())
        return ArchiveResult::failed(QStringLiteral("Could not write the archive: %1").arg(temporary->errorString()));
    if (const auto error = moveIntoPlace(std::move(temporary), target))
        return ArchiveResult::failed(QStringLiteral("Could not create the archive: %1").arg(*error));
    return result;
}

} // namespace

QString archivePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".app.zip"));
}

ArchiveResult packListing(const QString &folder, const ProjectListing &listing, const PackOptions &options)
{
    const ArchiveResult result = packIntoArchive(folder, listing, options);
    if (!result.isOk())
        QFile::remove(archivePath(folder));
    return result;
}
