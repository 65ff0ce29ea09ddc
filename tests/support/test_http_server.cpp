#include "test_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// What has been read of one connection so far.
struct Exchange {
    QByteArray head;
    bool headComplete = false;
    bool complete = false;
    qint64 expectedBody = 0;
    TestHttpServer::Request request;
};

QByteArray routeKey(const QByteArray &method, const QByteArray &target)
{
    return method + ' ' + target;
}

} // namespace

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QString TestHttpServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::setReply(const QByteArray &method, const QByteArray &target, Reply reply)
{
    m_replies.insert(routeKey(method, target), std::move(reply));
}

void TestHttpServer::queueReply(const QByteArray &method, const QByteArray &target, Reply reply)
{
    m_queuedReplies[routeKey(method, target)].append(std::move(reply));
}

TestHttpServer::Reply TestHttpServer::json(int status, const QByteArray &reason, const QByteArray &body)
{
    return Reply{.status = status, .reason = reason, .body = body};
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    auto exchange = std::make_shared<Exchange>();
    const auto receive = [this, socket, exchange](const QByteArray &received) {
        if (exchange->complete)
            return;
        if (!exchange->headComplete) {
            exchange->head += received;
            const qsizetype end = exchange->head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray rest = exchange->head.mid(end + 4);
            const QList<QByteArray> lines = exchange->head.left(end).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            exchange->request.method = requestLine.value(0);
            exchange->request.target = requestLine.value(1);
            for (const QByteArray &line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                exchange->request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            exchange->expectedBody = exchange->request.header("Content-Length").toLongLong();
            exchange->headComplete = true;
            exchange->request.bodySize = rest.size();
            if (m_recordBodies)
                exchange->request.body = rest;
        } else {
            exchange->request.bodySize += received.size();
            if (m_recordBodies)
                exchange->request.body += received;
        }
        if (exchange->request.bodySize < exchange->expectedBody)
            return;

        exchange->complete = true;
        m_requests.append(exchange->request);
        const QByteArray route = routeKey(exchange->request.method, exchange->request.target);
        QList<Reply> &queued = m_queuedReplies[route];
        answer(socket, !queued.isEmpty()
                           ? queued.takeFirst()
                           : m_replies.value(route, json(404, "Not Found", R"({"detail": "Not found."})")));
    };
    const qint64 paceBytes = m_paceBytes;
    // While paced, only the timer reads, a slice at a time.
    const auto paced = [exchange, paceBytes] {
        return paceBytes > 0 && (!exchange->headComplete || exchange->request.bodySize < exchange->expectedBody / 2);
    };

    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [socket, receive, paced] {
        if (!paced())
            receive(socket->readAll());
    });
    if (paceBytes > 0) {
        socket->setReadBufferSize(paceBytes);
        auto *pace = new QTimer(socket);
        connect(pace, &QTimer::timeout, socket, [socket, receive, paced, pace, paceBytes] {
            if (paced())
                return receive(socket->read(paceBytes));
            pace->stop();
            socket->setReadBufferSize(0);
            receive(socket->readAll());
        });
        pace->start(m_paceInterval);
    }
}

void TestHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    if (reply.stall == Stall::beforeAnswer)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    if (!reply.body.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (reply.stall == Stall::afterHead)
        return;
    if (reply.cutAfter >= 0) {
        socket->write(reply.body.left(reply.cutAfter));
        socket->flush();
        socket->abort();
        return;
    }
    if (reply.byteInterval == 0) {
        socket->write(reply.body);
        socket->disconnectFromHost();
        return;
    }
    auto *trickle = new QTimer(socket);
    connect(trickle, &QTimer::timeout, socket, [socket, trickle, body = reply.body, sent = qsizetype(0)]() mutable {
        socket->write(body.mid(sent++, 1));
        if (sent < body.size())
            return;
        trickle->stop();
        socket->disconnectFromHost();
    });
    trickle->start(reply.byteInterval);
}
