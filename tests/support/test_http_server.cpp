/*
 * Serves canned HTTP replies on the loopback address and records the requests it gets. Each
 * connection carries one request: serve() gathers head and body as they arrive, picks the reply by
 * method and target, and hands it to answer(). That method writes it whole, slowly, in part or not
 * at all, as the reply asks, and a shared Delivery record follows how much went out. Everything
 * runs on the event loop, through signals and timers.
 */
#include "test_http_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// What has been read of one connection so far.
struct Exchange {
    // Bytes gather here until the blank line is found, so it can also hold the start of the body.
    QByteArray head;
    bool headComplete = false;
    bool complete = false;
    qint64 expectedBody = 0;
    TestHttpServer::Request request;
};

// The target is matched exactly, query string included: "GET /a" and "GET /a?b=1" are different
// routes.
QByteArray routeKey(const QByteArray &method, const QByteArray &target)
{
    return method + ' ' + target;
}

// Each piece is preceded by its size in hexadecimal: 100000 bytes become a piece of 10000 (65536)
// and one of 86a0 (34464), then the closing 0. An empty body gives the closing 0 alone.
QByteArray inChunks(const QByteArray &body)
{
    constexpr qsizetype chunk = 64 * 1024;
    QByteArray chunked;
    for (qsizetype start = 0; start < body.size(); start += chunk) {
        const QByteArray piece = body.mid(start, chunk);
        chunked += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return chunked + "0\r\n\r\n";
}

} // namespace

// The first match wins when a name is repeated; a missing header and an empty one both give an
// empty value.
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

// Returns copies, so the result is a snapshot that later progress does not change.
QList<TestHttpServer::Delivery> TestHttpServer::deliveries() const
{
    QList<Delivery> result;
    for (const auto &delivery : m_deliveries)
        result.append(*delivery);
    return result;
}

void TestHttpServer::setReply(const QByteArray &method, const QByteArray &target, Reply reply)
{
    m_replies.insert(routeKey(method, target), std::move(reply));
}

// Queued replies are used once each, in order, and go before the one from setReply(), which
// answers again and again once the queue is empty.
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
    // Shared by the handlers below, which keep it alive for as long as they stay connected.
    auto exchange = std::make_shared<Exchange>();
    const auto receive = [this, socket, exchange](const QByteArray &received) {
        if (exchange->complete)
            return;
        if (!exchange->headComplete) {
            exchange->head += received;
            // Searches all that has come so far, since the blank line itself may be split between
            // two reads.
            const qsizetype end = exchange->head.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray rest = exchange->head.mid(end + 4);
            const QList<QByteArray> lines = exchange->head.left(end).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            exchange->request.method = requestLine.value(0);
            exchange->request.target = requestLine.value(1);
            for (const QByteArray &line : lines.mid(1)) {
                // Only the first colon divides, so "Host: localhost:80" keeps "localhost:80" as
                // its value. The carriage return left by splitting at '\n' goes with trimmed().
                const qsizetype colon = line.indexOf(':');
                exchange->request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            // Without a Content-Length this is 0, and the request is complete as soon as its head
            // is.
            exchange->expectedBody = exchange->request.header("Content-Length").toLongLong();
            exchange->headComplete = true;
            // As servers do: a client that asks waits for this before it sends the body.
            if (exchange->request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            // The size is counted even when bodies are not recorded, because it decides when the
            // request is complete.
            exchange->request.bodySize = rest.size();
            if (m_recordBodies)
                exchange->request.body = rest;
        } else {
            exchange->request.bodySize += received.size();
            if (m_recordBodies)
                exchange->request.body += received;
        }
        // With a Content-Length of 10, 4 bytes arriving with the head return here, and 6 more
        // complete the request.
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
    // Copied for this connection, so a later change of pace affects only connections made after
    // it.
    const qint64 paceBytes = m_paceBytes;
    // While paced, only the timer reads, a slice at a time.
    const auto paced = [exchange, paceBytes] {
        // The slow part lasts through the head and the first half of the body: for 1000 bytes,
        // until 500 have been read.
        return paceBytes > 0 && (!exchange->headComplete || exchange->request.bodySize < exchange->expectedBody / 2);
    };

    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [socket, receive, paced] {
        if (!paced())
            receive(socket->readAll());
    });
    if (paceBytes > 0) {
        // Limits what Qt takes from the system ahead of the timer, so that the sender itself is
        // held back; with an unlimited buffer the upload would run at full speed.
        socket->setReadBufferSize(paceBytes);
        auto *pace = new QTimer(socket);
        connect(pace, &QTimer::timeout, socket, [socket, receive, paced, pace, paceBytes] {
            if (paced())
                return receive(socket->read(paceBytes));
            pace->stop();
            // 0 lifts the limit. What is already buffered is read right away, as it may bring no
            // further readyRead.
            socket->setReadBufferSize(0);
            receive(socket->readAll());
        });
        pace->start(m_paceInterval);
    }
}

void TestHttpServer::answer(QTcpSocket *socket, const Reply &reply)
{
    // These two cases leave before a Delivery is recorded: one aborts the connection without an
    // answer, the other keeps it open and silent.
    if (reply.dropConnection) {
        socket->abort();
        return;
    }
    if (reply.stall == Stall::beforeAnswer)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    if (!reply.body.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    // A Content-Length among the reply's own headers replaces the computed one, so a test can
    // announce a length that differs from the body.
    bool lengthGiven = false;
    for (const auto &[name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        lengthGiven = lengthGiven || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (reply.framing == Framing::contentLength && !lengthGiven)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (reply.framing == Framing::chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    const QByteArray body = reply.framing == Framing::chunked ? inChunks(reply.body) : reply.body;
    // The size covers head and encoded body even when a stall or a cut keeps part of it back, so
    // `sent` can stay below it. bytesWritten counts what was passed to the system, not what the
    // client read.
    auto delivery = std::make_shared<Delivery>(Delivery{.size = head.size() + body.size()});
    m_deliveries.append(delivery);
    connect(socket, &QTcpSocket::bytesWritten, this, [delivery](qint64 bytes) { delivery->sent += bytes; });
    connect(socket, &QTcpSocket::disconnected, this, [delivery] { delivery->ended = true; });
    socket->write(head);
    if (reply.stall == Stall::afterHead)
        return;
    if (reply.cutAfter >= 0) {
        // With a body of 100 bytes and a cut after 40, the client is promised 100 and gets at most
        // 40 before the connection breaks. flush() comes first because abort() discards whatever
        // is still buffered. In a chunked reply the count includes the chunk framing.
        socket->write(body.left(reply.cutAfter));
        socket->flush();
        socket->abort();
        return;
    }
    if (reply.byteInterval == 0) {
        socket->write(body);
        // Closes only after the pending data has been written.
        socket->disconnectFromHost();
        return;
    }
    auto *trickle = new QTimer(socket);
    // One byte goes out per tick: "abc" takes three, and the third also closes the connection. An
    // empty body ends on the first tick. The timer belongs to the socket and goes with it if the
    // client leaves early.
    connect(trickle, &QTimer::timeout, socket, [socket, trickle, body, sent = qsizetype(0)]() mutable {
        socket->write(body.mid(sent++, 1));
        if (sent < body.size())
            return;
        trickle->stop();
        socket->disconnectFromHost();
    });
    trickle->start(reply.byteInterval);
}
