#include "commons/http/bounded_body.h"

#include <QNetworkReply>

namespace {

constexpr qint64 readPieceSize = 256 * 1024;

} // namespace

void abortLater(QNetworkReply &reply)
{
    // A reply that failed meanwhile ends by itself: an abort would fail it a second time.
    QMetaObject::invokeMethod(
        &reply,
        [&reply] {
            if (reply.error() == QNetworkReply::NoError)
                reply.abort();
        },
        Qt::QueuedConnection);
}

qint64 announcedSize(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || reply.hasRawHeader("Content-Encoding"))
        return -1;
    return length.toLongLong();
}

BoundedBody::BoundedBody(QNetworkReply &reply, qint64 limit)
    : m_reply(reply)
    , m_limit(limit)
{
    reply.setReadBufferSize(readPieceSize);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &m_context, [this] { checkAnnounced(); });
    QObject::connect(&reply, &QNetworkReply::readyRead, &m_context, [this] { take(); });
}

void BoundedBody::checkAnnounced()
{
    const qint64 announced = announcedSize(m_reply);
    if (announced > m_limit)
        giveUp();
    else if (announced > 0)
        m_body.reserve(announced); // one allocation for a large body, not a series of copies
}

void BoundedBody::take()
{
    if (!m_reply.isOpen()) // given up
        return;
    const QByteArray piece = m_reply.readAll();
    if (m_tooLarge)
        return;
    if (piece.size() > m_limit - m_body.size())
        return giveUp();
    m_body += piece;
}

void BoundedBody::giveUp()
{
    m_tooLarge = true;
    m_body = QByteArray();
    abortLater(m_reply);
}
