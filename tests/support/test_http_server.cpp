#include "test_http_server.h"

#include <QTcpSocket>

namespace {

// What has been read of one connection so far.
struct Exchange {
    QByteArray head;
    bool headComplete = false;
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

TestHttpServer::Reply TestHttpServer::json(int status, const QByteArray &reason, const QByteArray &body)
{
    return Reply{status, reason, body, "application/json", false};
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    auto exchange = std::make_shared<Exchange>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, exchange] {
        if (!exchange->headComplete) {
            exchange->head += socket->readAll();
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
            const QByteArray chunk = socket->readAll();
            exchange->request.bodySize += chunk.size();
            if (m_recordBodies)
                exchange->request.body += chunk;
        }
        if (exchange->request.bodySize < exchange->expectedBody)
            return;

        m_requests.append(exchange->request);
        const Reply reply =
            m_replies.value(routeKey(exchange->request.method, exchange->request.target),
                            Reply{404, "Not Found", R"({"detail": "Not found."})", "application/json", false});
        if (reply.dropConnection) {
            socket->abort();
            return;
        }
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
        for (const auto &[name, value] : reply.headers)
            answer += name + ": " + value + "\r\n";
        if (!reply.body.isEmpty())
            answer += "Content-Type: " + reply.contentType + "\r\n";
        answer += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n" + reply.body;
        socket->write(answer);
        socket->disconnectFromHost();
    });
}
