/*
 * Lays out a multipart form as a list of pieces, texts held in memory and files held open, and
 * reads them out as one run of bytes. The constructor fixes the order and adds up m_size, so the
 * length is known before anything is read. read() then moves through the pieces with m_current and
 * m_offset, and one call may cross several of them.
 */
#include "commons/http/multipart_body.h"

#include "commons/http/request_failure.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cstring>

namespace {

QByteArray randomBoundary()
{
    // The contents are not searched for the boundary; 24 random bytes, written as 48 hex digits,
    // make a clash improbable.
    quint32 words[6];
    QRandomGenerator::global()->fillRange(words);
    return "tarnix-" + QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
}

} // namespace

MultipartBody::MultipartBody(const QList<QPair<QString, QByteArray>> &texts, const QList<MultipartFile> &files)
    : m_boundary(randomBoundary())
{
    for (const auto &[name, text] : texts)
        appendText("--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n"
                   + text + "\r\n");
    for (const MultipartFile &file : files) {
        auto device = std::make_unique<QFile>(file.path);
        // Opened here, so that an unreadable file fails before any of the body is read.
        if (!device->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw RequestFailure{APIErrors::defaultError, QStringLiteral("cannot read %1").arg(file.path)};
        QString fileName = QFileInfo(file.path).fileName();
        // A quote would end the quoted file name early.
        fileName.replace(u'"', u'_');
        appendText("--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + file.field.toUtf8()
                   + "\"; filename=\"" + fileName.toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
        const qint64 size = device->size();
        m_size += size;
        m_pieces.push_back(Piece{{}, std::move(device), size});
        appendText("\r\n");
    }
    appendText("--" + m_boundary + "--\r\n");
}

QByteArray MultipartBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

void MultipartBody::appendText(const QByteArray &text)
{
    m_size += text.size();
    // Joins neighbouring texts: the line end after a file and the header of the next part share
    // one piece.
    if (!m_pieces.empty() && !m_pieces.back().file) {
        m_pieces.back().text += text;
        m_pieces.back().size += text.size();
        return;
    }
    m_pieces.push_back(Piece{text, nullptr, text.size()});
}

qint64 MultipartBody::read(char *data, qint64 maximum)
{
    qint64 done = 0;
    while (done < maximum && !atEnd()) {
        Piece &piece = m_pieces[m_current];
        const qint64 wanted = std::min(maximum - done, piece.size - m_offset);
        if (piece.file) {
            // The length was fixed at construction, so a file that shrank since then must fail; of
            // one that grew, only the first piece.size bytes are read.
            if (piece.file->read(data + done, wanted) != wanted)
                throw RequestFailure{APIErrors::defaultError,
                                     QStringLiteral("%1 changed while it was sent").arg(piece.file->fileName())};
        } else {
            std::memcpy(data + done, piece.text.constData() + m_offset, size_t(wanted));
        }
        done += wanted;
        m_offset += wanted;
        if (m_offset == piece.size) {
            // Closes each file as soon as its last byte is read.
            piece.file.reset();
            ++m_current;
            m_offset = 0;
        }
    }
    return done;
}
