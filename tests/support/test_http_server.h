#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <memory>

// A programmable HTTP/1.1 server on 127.0.0.1 with a free port, on the test's own
// event loop. It answers each request with the reply set for its method and path
// (404 otherwise), records what it received, and closes the connection. A client
// that expects "100 Continue" before its body gets it.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    // Where an answer stops, the connection staying open.
    enum class Stall { none, beforeAnswer, afterHead };
    Q_ENUM(Stall)
    // How the end of the body is told: by its Content-Length, by chunks (a
    // Content-Length given in `headers` is then a lie), or by closing the connection.
    enum class Framing { contentLength, chunked, close };
    Q_ENUM(Framing)

    struct Reply {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body{};
        QByteArray contentType = "application/json";
        bool dropConnection = false; // close without answering
        QList<QPair<QByteArray, QByteArray>> headers{}; // after the status line; a Content-Length here is sent as given
        Stall stall = Stall::none;
        int byteInterval = 0; // milliseconds between the body's bytes; 0 sends it at once
        qsizetype cutAfter = -1; // the connection drops after this many bytes of the body; -1 sends it whole
        Framing framing = Framing::contentLength;
    };

    // How much of one answer left: fewer bytes sent than its size once its
    // connection ended means the client gave it up early.
    struct Delivery {
        qint64 size = 0; // head and body as framed
        qint64 sent = 0;
        bool ended = false;
    };

    struct Request {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
        QByteArray body;
        qint64 bodySize = 0;

        QByteArray header(const QByteArray &name) const;
    };

    explicit TestHttpServer(QObject *parent = nullptr);

    QString address() const;
    quint16 port() const { return m_port; }

    // Refuses connections until resumed, on the same port.
    void pause() { m_server.close(); }
    void resume() { m_server.listen(QHostAddress::LocalHost, m_port); }

    void setReply(const QByteArray &method, const QByteArray &target, Reply reply);
    // Answers the next request for that method and path with `reply`, once,
    // before the reply set; queued replies are used in order.
    void queueReply(const QByteArray &method, const QByteArray &target, Reply reply);
    // Keeps only the size of request bodies (large uploads).
    void setRecordBodies(bool record) { m_recordBodies = record; }
    // Reads the first half of each request at most `bytes` every `interval`
    // milliseconds, then the rest as it comes: a slow upload that ends without
    // lingering in the system's buffers. 0 reads everything as it comes.
    void setReadPace(qint64 bytes, int interval)
    {
        m_paceBytes = bytes;
        m_paceInterval = interval;
    }
    const QList<Request> &requests() const { return m_requests; }
    void clearRequests()
    {
        m_requests.clear();
        m_deliveries.clear();
    }
    // One per answer sent, in order.
    QList<Delivery> deliveries() const;

    static Reply json(int status, const QByteArray &reason, const QByteArray &body);

private:
    void serve(class QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_replies;
    QHash<QByteArray, QList<Reply>> m_queuedReplies;
    QList<Request> m_requests;
    QList<std::shared_ptr<Delivery>> m_deliveries;
    bool m_recordBodies = true;
    qint64 m_paceBytes = 0;
    int m_paceInterval = 0;
    quint16 m_port = 0;
};
