#include "cutting_proxy.h"

#include <QTcpSocket>

#include <utility>

namespace {

// Drops a connection at once, as a lost route does, and forgets its signals.
void drop(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

} // namespace

CuttingProxy::CuttingProxy(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CuttingProxy::acceptPending);
    if (m_server.listen(QHostAddress::LocalHost))
        m_port = m_server.serverPort();
}

CuttingProxy::~CuttingProxy()
{
    // Before the sockets go with this object, so that none of them reaches it.
    for (const Link &link : std::as_const(m_links)) {
        drop(link.client);
        drop(link.service);
    }
    for (const QPointer<QTcpSocket> &held : std::as_const(m_held))
        drop(held);
}

QString CuttingProxy::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void CuttingProxy::cut(WhileCut whileCut)
{
    m_cut = true;
    m_whileCut = whileCut;
    if (whileCut == WhileCut::refuse) {
        m_server.close();
        for (const QPointer<QTcpSocket> &held : std::exchange(m_held, {}))
            drop(held);
    }
    for (const Link &link : std::exchange(m_links, {})) {
        drop(link.client);
        drop(link.service);
    }
}

bool CuttingProxy::restore()
{
    m_cut = false;
    if (!m_server.isListening() && !m_server.listen(QHostAddress::LocalHost, m_port))
        return false;
    for (const QPointer<QTcpSocket> &held : std::exchange(m_held, {})) {
        if (!held)
            continue; // the client gave up meanwhile
        held->disconnect();
        connectToService(held);
    }
    return true;
}

void CuttingProxy::acceptPending()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        client->setParent(this);
        ++m_accepted;
        if (!m_cut) {
            connectToService(client);
            continue;
        }
        // What it sends waits in its buffer until the route is back.
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        m_held.append(client);
    }
}

void CuttingProxy::connectToService(QTcpSocket *client)
{
    auto *service = new QTcpSocket(this);
    m_links.append(Link{client, service});
    connect(service, &QTcpSocket::connected, client, [client, service] { relay(client, service); });
    connect(client, &QTcpSocket::readyRead, service, [client, service] {
        if (service->state() == QAbstractSocket::ConnectedState)
            relay(client, service);
    });
    connect(service, &QTcpSocket::readyRead, client, [client, service] { relay(service, client); });
    // Each end is passed on once the bytes before it are.
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::disconnected, service, [client, service] {
        relay(client, service);
        endAfterWrites(service);
    });
    connect(service, &QTcpSocket::disconnected, service, &QObject::deleteLater);
    connect(service, &QTcpSocket::disconnected, client, [service, client] {
        relay(service, client);
        endAfterWrites(client);
    });
    // A service that is not there is a refusal the client sees too.
    connect(service, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            client->abort();
    });
    service->connectToHost(QHostAddress::LocalHost, m_targetPort);
}

void CuttingProxy::relay(QTcpSocket *from, QTcpSocket *to)
{
    if (to->state() == QAbstractSocket::ConnectedState)
        to->write(from->readAll());
}

void CuttingProxy::endAfterWrites(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->disconnectFromHost();
}
