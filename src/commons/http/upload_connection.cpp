#include "commons/http/upload_connection.h"

#include "commons/http/connection_failure.h"
#include "commons/http/multipart_body.h"

#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

// Large enough that a piece costs little next to its bytes, small enough that the
// two held at most are little memory.
constexpr qint64 pieceSize = 256 * 1024;
constexpr qint64 progressInterval = 100;

// The bytes the connection holds that have not left yet, before and after encryption.
qint64 unsent(const QAbstractSocket &socket)
{
    const auto *tls = qobject_cast<const QSslSocket *>(&socket);
    return socket.bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

} // namespace

UploadConnection::UploadConnection(QUrl url, QList<QPair<QByteArray, QByteArray>> headers, MultipartBody &body,
                                   qint64 answerLimit, int inactivityLimit)
    : m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_body(body)
    , m_reader(answerLimit)
{
    m_inactivity.setSingleShot(true);
    m_inactivity.setInterval(inactivityLimit);
    // The first report goes at once, the next ones at most every interval, and
    // the latest count is always told in the end.
    m_progress.setSingleShot(true);
    connect(&m_progress, &QTimer::timeout, this, &UploadConnection::reportProgress);
    connect(&m_inactivity, &QTimer::timeout, this, [this] {
        fail(connectionFailure(APIErrors::timeOutError, m_url, ConnectionCause::timedOut,
                               QStringLiteral("no byte moved either way within the inactivity limit")));
    });
}

void UploadConnection::start()
{
    const bool secure = m_url.scheme() == u"https";
    m_socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    // The proxy the access manager would take for this address (https_proxy for
    // https, and no_proxy honoured): a socket asks with no scheme and gets none.
    m_socket->setProxy(
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(m_url)).value(0, QNetworkProxy(QNetworkProxy::NoProxy)));
    connect(m_socket, &QAbstractSocket::bytesWritten, this, &UploadConnection::written);
    connect(m_socket, &QIODevice::readyRead, this, &UploadConnection::received);
    connect(m_socket, &QAbstractSocket::disconnected, this, &UploadConnection::ended);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &UploadConnection::failed);
    m_inactivity.start();
    if (secure) {
        auto *tls = static_cast<QSslSocket *>(m_socket);
        connect(tls, &QSslSocket::encrypted, this, &UploadConnection::sendHead);
        // Encrypted bytes leaving make room for more of the body.
        connect(tls, &QSslSocket::encryptedBytesWritten, this, [this] {
            m_inactivity.start();
            feed();
        });
        tls->connectToHostEncrypted(m_url.host(), quint16(m_url.port(443)));
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, &UploadConnection::sendHead);
        m_socket->connectToHost(m_url.host(), quint16(m_url.port(80)));
    }
}

void UploadConnection::cancel()
{
    fail(RequestFailure{APIErrors::defaultError, QStringLiteral("upload cancelled")});
}

void UploadConnection::sendHead()
{
    m_inactivity.start();
    QByteArray target = m_url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: "
                      + m_url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toUtf8()
                      + "\r\nContent-Type: " + m_body.contentType()
                      + "\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    for (const auto &[name, value] : m_headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_headSize = head.size();
    m_socket->write(head);
    m_piece.resize(pieceSize);
    feed();
}

void UploadConnection::feed()
{
    // The handshake writes too: nothing of the body goes before the head.
    if (m_headSize == 0)
        return;
    try {
        while (!m_finished && !m_body.atEnd() && unsent(*m_socket) < pieceSize) {
            const qint64 count = m_body.read(m_piece.data(), pieceSize);
            m_socket->write(m_piece.constData(), count);
        }
    } catch (const RequestFailure &failure) {
        fail(failure);
    }
    if (m_body.atEnd())
        m_piece = QByteArray();
}

void UploadConnection::written(qint64 bytes)
{
    m_inactivity.start();
    m_written += bytes;
    if (m_written - m_headSize >= m_body.size()) {
        m_progress.stop();
        reportProgress();
    } else if (!m_progress.isActive()) {
        m_progress.start(m_sinceProgress.isValid() ? std::max<qint64>(0, progressInterval - m_sinceProgress.elapsed())
                                                   : 0);
    }
    feed();
}

void UploadConnection::reportProgress()
{
    m_sinceProgress.start();
    emit progressed(std::clamp<qint64>(m_written - m_headSize, 0, m_body.size()), m_body.size());
}

void UploadConnection::received()
{
    m_inactivity.start();
    m_reader.feed(m_socket->readAll());
    settle();
}

bool UploadConnection::settle()
{
    switch (m_reader.state()) {
    case HttpAnswerReader::State::reading:
        return false;
    case HttpAnswerReader::State::complete:
    case HttpAnswerReader::State::tooLarge:
        finish();
        return true;
    case HttpAnswerReader::State::malformed:
        fail(notServiceFailure(QStringLiteral("the answer is not HTTP/1.1")));
        return true;
    }
    Q_UNREACHABLE();
}

void UploadConnection::ended()
{
    if (m_finished)
        return;
    m_reader.feed(m_socket->readAll());
    if (m_reader.state() == HttpAnswerReader::State::reading && m_reader.end() != HttpAnswerReader::State::complete)
        return fail(connectionFailure(APIErrors::socketError, m_url, ConnectionCause::other,
                                      QStringLiteral("the connection closed before the whole answer came")));
    settle();
}

void UploadConnection::failed()
{
    if (m_finished)
        return;
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return ended();
    // A service that answers before taking the whole body may close the connection
    // under the upload: its answer stands.
    m_reader.feed(m_socket->readAll());
    if (!settle()) {
        const ConnectionCause cause = causeOf(m_socket->error());
        fail(connectionFailure(cause == ConnectionCause::timedOut ? APIErrors::timeOutError : APIErrors::socketError,
                               m_url, cause, m_socket->errorString()));
    }
}

void UploadConnection::fail(RequestFailure failure)
{
    if (m_finished)
        return;
    m_failure = std::move(failure);
    finish();
}

void UploadConnection::finish()
{
    if (std::exchange(m_finished, true))
        return;
    m_inactivity.stop();
    m_progress.stop();
    // Left as it is, inside its own signals maybe: it closes when this object goes.
    if (m_socket)
        m_socket->disconnect(this);
    QMetaObject::invokeMethod(this, &UploadConnection::finished, Qt::QueuedConnection);
}
