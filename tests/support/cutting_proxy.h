#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A TCP proxy on 127.0.0.1 in front of a loopback port, served on the test's event
// loop, that plays an outage: cut() drops every connection it carries and, until
// restore(), refuses new ones or holds them unanswered, as a lost route does while
// the client's retransmissions go unheard. Held connections reach the service once
// the route is back.
class CuttingProxy : public QObject {
    Q_OBJECT
public:
    enum class WhileCut { refuse, hold };
    Q_ENUM(WhileCut)

    explicit CuttingProxy(quint16 targetPort, QObject *parent = nullptr);
    ~CuttingProxy() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>", where the client is pointed.
    QString address() const;
    bool isCut() const { return m_cut; }
    void cut(WhileCut whileCut = WhileCut::refuse);
    // False when the port could not be listened on again.
    bool restore();
    // Connections accepted since the proxy started, held ones included.
    int accepted() const { return m_accepted; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> service;
    };

    void acceptPending();
    void connectToService(QTcpSocket *client);
    static void relay(QTcpSocket *from, QTcpSocket *to);
    static void endAfterWrites(QTcpSocket *socket);

    const quint16 m_targetPort;
    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_cut = false;
    WhileCut m_whileCut = WhileCut::refuse;
    int m_accepted = 0;
    QList<Link> m_links;
    QList<QPointer<QTcpSocket>> m_held;
};
