#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// An HTTP proxy on 127.0.0.1, on the test's own event loop, that takes CONNECT
// only: it records each target asked for and tunnels to that port of 127.0.0.1,
// whatever the host, so that a test may name a host the system proxy settings
// do not pass over (they pass over loopback addresses and "localhost").
class ConnectProxy : public QObject {
    Q_OBJECT
public:
    explicit ConnectProxy(QObject *parent = nullptr);

    // "http://127.0.0.1:PORT", as a proxy variable takes it.
    QString address() const;
    // "host:port" of each tunnel asked for, in order.
    const QStringList &targets() const { return m_targets; }

private:
    void serve(QTcpSocket *client);
    void tunnel(QTcpSocket *client, const QByteArray &target, const QByteArray &early);

    QTcpServer m_server;
    QStringList m_targets;
};
