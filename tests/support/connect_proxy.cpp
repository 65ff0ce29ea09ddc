/*
 * A small HTTP proxy on loopback that accepts CONNECT requests, records the targets asked for and
 * links the client to the same port on this machine. serve() collects the request head and answers
 * other methods with 405; tunnel() opens the second socket and passes bytes both ways until either
 * side closes.
 */
#include "connect_proxy.h"

#include <QTcpSocket>

#include <memory>

namespace {

// Ends `socket` once what it holds has gone out.
void closeAfterWriting(QTcpSocket *socket)
{
    // disconnectFromHost() sends pending data before it closes. The check also ends the chain when
    // the two sides close each other.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->disconnectFromHost();
}

} // namespace

ConnectProxy::ConnectProxy(QObject *parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, which address() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            serve(client);
    });
}

QString ConnectProxy::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void ConnectProxy::serve(QTcpSocket *client)
{
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    // The head may arrive in pieces, so it is gathered across signals until the blank line.
    auto head = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::readyRead, this, [this, client, head] {
        *head += client->readAll();
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Later bytes belong to the tunnel and must not be read as part of the head.
        disconnect(client, &QTcpSocket::readyRead, this, nullptr);
        const QList<QByteArray> requestLine = head->left(head->indexOf("\r\n")).split(' ');
        if (requestLine.value(0) != "CONNECT") {
            client->write("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n");
            return closeAfterWriting(client);
        }
        tunnel(client, requestLine.value(1), head->mid(end + 4));
    });
}

void ConnectProxy::tunnel(QTcpSocket *client, const QByteArray &target, const QByteArray &early)
{
    m_targets.append(QString::fromUtf8(target));
    // "example.com:8443" gives 8443. The host is recorded but not contacted.
    const quint16 port = target.mid(target.lastIndexOf(':') + 1).toUShort();
    auto *server = new QTcpSocket(client);
    // Separates a failed connection, answered with 502, from a later error, when an HTTP answer
    // would land in the tunnelled data.
    auto established = std::make_shared<bool>(false);
    connect(server, &QTcpSocket::connected, client, [client, server, early, established] {
        *established = true;
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        server->write(early);
        // Bytes that came while connecting were left in the client's buffer and go out now, after
        // the early ones.
        server->write(client->readAll());
    });
    connect(server, &QTcpSocket::errorOccurred, client, [client, established] {
        if (*established)
            return;
        client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        closeAfterWriting(client);
    });
    connect(client, &QTcpSocket::readyRead, server, [client, server, established] {
        if (*established)
            server->write(client->readAll());
    });
    connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
    connect(server, &QTcpSocket::disconnected, client, [client, server] {
        // Passes on the last bytes before closing.
        client->write(server->readAll());
        closeAfterWriting(client);
    });
    connect(client, &QTcpSocket::disconnected, server, [server] { closeAfterWriting(server); });
    server->connectToHost(QHostAddress::LocalHost, port);
}
