#include "commons/http/event_stream_client.h"

#include "commons/http/token_source.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "commons/http/network_access.h"
#include "l10n/l10n.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <limits>

namespace {

constexpr qsizetype readChunk = 256 * 1024;
// How long one turn of the event loop may spend reading.
constexpr qint64 readTurnMs = 8;
// What the reply holds unread: beyond it the network waits for the reader.
constexpr qint64 unreadLimit = 4 * 1024 * 1024;
// A quiet build (waiting for a machine, a long compile, remote configuration)
// sends nothing for as long as it likes. A request without a limit of its own
// gets the network access manager's, so the stream sets the longest one there is.
constexpr int noInactivityLimit = std::numeric_limits<int>::max();

} // namespace

EventStreamClient::EventStreamClient(QObject *parent)
    : QObject(parent)
{
}

EventStreamClient::~EventStreamClient()
{
    close();
}

void EventStreamClient::open(const QString &path)
{
    close();
    const std::optional<QByteArray> authorization = currentAuthorization();
    if (!authorization) {
        QTimer::singleShot(0, this, [this] { emit ended(QStringLiteral("no token registered")); });
        return;
    }
    QNetworkRequest request(QUrl(settings().api + path));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("accept", "text/event-stream");
    request.setRawHeader("cache-control", "no-cache");
    request.setRawHeader("Authorization", *authorization);
    request.setTransferTimeout(noInactivityLimit);

    m_accepted = false;
    m_parser = {};
    m_reply = networkAccess().get(request);
    m_reply->setReadBufferSize(unreadLimit);
    // Known as soon as the head arrives, whether events follow or not; a refusal
    // waits for the body, since a reply must not be aborted from this signal.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            accepted();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &EventStreamClient::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &EventStreamClient::readAvailable);
}

void EventStreamClient::close()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    // Deleting the reply ends its transfer. An abort would fail it a second time
    // when its own failure (a refusal, a lost connection) is already on its way.
    reply->deleteLater();
}

bool EventStreamClient::accepted()
{
    if (m_accepted)
        return true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.toInt() != 200) {
        const QByteArray reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        endWith(!status.isValid() ? m_reply->errorString()
                                  : QStringLiteral("HTTP %1 %2").arg(status.toInt()).arg(QString::fromUtf8(reason)));
        return false;
    }
    m_accepted = true;
    emit opened();
    return true;
}

void EventStreamClient::readAvailable()
{
    if (!accepted())
        return;
    // Delivered per chunk read, so that a large backlog never becomes one huge
    // batch, and for a few milliseconds at a time, so that the window keeps
    // painting while a backlog is read; the rest follows on the next turn.
    QElapsedTimer reading;
    reading.start();
    while (m_reply && !reading.hasExpired(readTurnMs)) {
        // Read as the reply holds them: a whole piece comes without a copy.
        const QByteArray bytes = m_reply->read(readChunk);
        if (bytes.isEmpty())
            break;
        const bool withinLimit = m_parser.feed(bytes, m_batch);
        if (!m_batch.isEmpty()) {
            emit eventsReceived(m_batch);
            m_batch.clear();
        }
        if (!withinLimit && m_reply) {
            endWith(locator().get<L10n>().eventStreamTooLarge(
                QString::number(EventStreamParser::sizeLimit / (1024 * 1024))));
            return;
        }
    }
    if (!m_reply)
        return;
    if (m_reply->bytesAvailable() > 0) {
        if (!m_readScheduled) {
            m_readScheduled = true;
            QTimer::singleShot(0, this, [this] {
                m_readScheduled = false;
                readAvailable();
            });
        }
    } else if (m_reply->isFinished()) {
        // An event cut short by the end of the stream is dropped.
        endWith(m_reply->error() == QNetworkReply::NoError ? QString() : m_reply->errorString());
    }
}

void EventStreamClient::endWith(const QString &failure)
{
    close();
    emit ended(failure);
}
