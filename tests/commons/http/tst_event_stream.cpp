// The event-stream parser over every way a stream can be cut into chunks, and
// the client against a test server on loopback.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/event_stream_client.h"
#include "commons/http/event_stream_parser.h"
#include "commons/http/network_access.h"
#include "dev_log_capture.h"
#include "event_stream_recorder.h"
#include "test_http_server.h"
#include "l10n/l10n.h"
#include "user/token_model.h"

#include <QScopeGuard>
#include <QTest>

using Events = QList<ServerSentEvent>;
// The data columns hold QList<ServerSentEvent> in QVariants, so the element type has to be known
// to Qt's meta-type system.
Q_DECLARE_METATYPE(ServerSentEvent)

namespace {

const QByteArray token = "header.payload.signature";

// Takes the name first, while the struct starts with the id.
ServerSentEvent sse(const QString &name, const QString &data, const QString &id = {})
{
    return ServerSentEvent{id, name, data.toUtf8()};
}

// Feeds one parser, so that state left over from one chunk meets the next. The cuts must ascend
// and stay within the stream, since sliced() takes no negative length. Cuts {2, 2} of a five-byte
// stream give two bytes, an empty chunk and the last three.
Events parseInChunks(const QByteArray &stream, const QList<qsizetype> &cuts)
{
    EventStreamParser parser;
    Events events;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        parser.feed(QByteArrayView(stream).sliced(from, cut - from), events);
        from = cut;
    }
    parser.feed(QByteArrayView(stream).sliced(from), events);
    return events;
}

QByteArray repeated(qsizetype size)
{
    return QByteArray(size, 'x');
}

} // namespace

namespace QTest {
// Gives QCOMPARE a readable event when a comparison fails. Percent-encoding makes line ends
// visible, " a\n" showing as " a%0A", while the excluded characters stay as they are. QTest frees
// the result with delete[], which is why it comes from qstrdup().
template<>
char *toString(const ServerSentEvent &event)
{
    return qstrdup(event.toString().toUtf8().toPercentEncoding(" :(),\"").constData());
}
} // namespace QTest

// The parser slots work on bytes alone. The client slots share m_server, so a slot that looks at
// its recorded requests clears them first.
class TestEventStream : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    TestHttpServer m_otherOrigin;

private slots:
    // The address is in the environment before the locator and the first client are set up. Its
    // "/service" suffix is the reason replies are registered under "/service/events/..." while the
    // clients open "/events/...".
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + "/service");
        setupLocator();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{token}));
    }

    // Data keep the space after the colon and gain one line end for each data line, while event
    // and id lose one space. An event that names no type is expected as "message".
    void parser_givesTheSameEvents_wherever_theStreamIsCut_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<Events>("expected");
        QTest::newRow("LF line ends") << QByteArray("event: log\ndata: \"a\"\n\n") << Events{sse("log", " \"a\"\n")};
        QTest::newRow("CR line ends") << QByteArray("event: log\rdata: a\r\r") << Events{sse("log", " a\n")};
        // Were CR LF taken as two line ends, the empty line after the event field would discard
        // the name, and the data would arrive as "message".
        QTest::newRow("CR LF line ends") << QByteArray("event: log\r\ndata: a\r\n\r\n") << Events{sse("log", " a\n")};
        // After "data:a", CR LF ends the line and the LF alone is the empty line that dispatches
        // it. After "data:b" the LF ends the line and the CR dispatches; read as one end, they
        // would join b and c in a single event.
        QTest::newRow("CR LF is one line end, LF CR two")
            << QByteArray("data:a\r\n\ndata:b\n\rdata:c\r\n\r\n")
            << Events{sse("message", "a\n"), sse("message", "b\n"), sse("message", "c\n")};
        QTest::newRow("several data lines")
            << QByteArray("event: log\ndata: one\ndata:two\ndata\n\n") << Events{sse("log", " one\ntwo\n\n")};
        QTest::newRow("comments") << QByteArray(": keep-alive\n\n:x\ndata: a\n:y\n\n")
                                  << Events{sse("message", " a\n")};
        QTest::newRow("one space dropped from event and id")
            << QByteArray("event:  log\nid:  7\ndata:  a\n\n") << Events{sse(" log", "  a\n", " 7")};
        QTest::newRow("field without colon") << QByteArray("event\nid\ndata\n\n") << Events{sse("message", "\n")};
        // The second event inherits id 1 but falls back to "message"; the bare id field then
        // empties the id for the third.
        QTest::newRow("id lasts, event name does not")
            << QByteArray("id: 1\nevent: log\ndata: a\n\ndata: b\n\nid\ndata: c\n\n")
            << Events{sse("log", " a\n", "1"), sse("message", " b\n", "1"), sse("message", " c\n")};
        // The NUL is appended as a char because a string literal converted to QByteArray ends at
        // its first NUL. The refused id leaves 1 in force, although the block that set it had no
        // data and dispatched no event.
        QTest::newRow("id with NUL ignored") << QByteArray("id: 1\n\nid: 2") + '\0' + "x\ndata: a\n\n"
                                             << Events{sse("message", " a\n", "1")};
        QTest::newRow("retry and unknown fields ignored")
            << QByteArray("retry: 10\nfoo: bar\ndata: a\n\n") << Events{sse("message", " a\n")};
        QTest::newRow("event without data not dispatched")
            << QByteArray("event: status\n\ndata: a\n\n") << Events{sse("message", " a\n")};
        QTest::newRow("unfinished event dropped")
            << QByteArray("data: a\n\ndata: b\n") << Events{sse("message", " a\n")};
        // Each accented letter takes two bytes, so some cuts fall inside a character; the halves
        // have to be joined as bytes before any decoding.
        QTest::newRow("UTF-8 across chunks") << QByteArray("event: log\ndata: \xc3\xa9t\xc3\xa9\n\n")
                                             << Events{sse("log", QStringLiteral(" \u00e9t\u00e9\n"))};
    }

    void parser_givesTheSameEvents_wherever_theStreamIsCut()
    {
        QFETCH(QByteArray, stream);
        QFETCH(Events, expected);
        // Every pair of cut positions: three chunks, the middle one possibly empty.
        for (qsizetype first = 0; first <= stream.size(); ++first) {
            // Starting at `first` keeps the cuts ascending. A stream of 20 bytes is parsed 21 * 22
            // / 2 = 231 times, the uncut stream among them.
            for (qsizetype second = first; second <= stream.size(); ++second) {
                const Events events = parseInChunks(stream, {first, second});
                if (events != expected)
                    QFAIL(qPrintable(QStringLiteral("cut at %1 and %2").arg(first).arg(second)));
            }
        }
        // Cuts at 1 to size - 1 make each chunk one byte long, the last being the tail that
        // parseInChunks() feeds after its loop.
        QList<qsizetype> everyByte;
        for (qsizetype position = 1; position < stream.size(); ++position)
            everyByte.append(position);
        QCOMPARE(parseInChunks(stream, everyByte), expected);
    }

    void parser_lineOrEventPastTheLimit_breaksTheStream_data()
    {
        constexpr qsizetype limit = EventStreamParser::sizeLimit;
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("withinLimit");
        QTest::addColumn<int>("events");
        QTest::newRow("a line without end past the limit") << "data: " + repeated(limit) << false << 0;
        QTest::newRow("a whole line past the limit") << "data: " + repeated(limit) + "\n\n" << false << 0;
        // One byte over, counting the colon: a comment yields no event but is held to the limit
        // all the same.
        QTest::newRow("a comment past the limit") << ":" + repeated(limit) + "\n" << false << 0;
        // The limit also holds for the data an event gathers over its lines. The event completed
        // before the long one is still delivered.
        QTest::newRow("an event of short lines past the limit")
            << "data: a\n\n" + QByteArray("data: " + repeated(1024 * 1024) + "\n").repeated(8) + "\n"
            << false << 1;
        QTest::newRow("events each under the limit")
            << QByteArray("data: " + repeated(limit / 2) + "\n\n").repeated(3) << true << 3;
        // The prefix "data: " takes the 6 bytes left free, so the line is exactly at the limit,
        // its line end not counted.
        QTest::newRow("a line at the limit") << repeated(limit - 6).prepend("data: ") + "\n\n" << true << 1;
    }

    void parser_lineOrEventPastTheLimit_breaksTheStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, withinLimit);
        QFETCH(int, events);
        EventStreamParser parser;
        Events received;
        bool fed = true;
        // In the pieces the client reads.
        for (qsizetype from = 0; from < stream.size() && fed; from += 64 * 1024)
            fed = parser.feed(QByteArrayView(stream).sliced(from, std::min<qsizetype>(64 * 1024, stream.size() - from)),
                              received);
        QCOMPARE(fed, withinLimit);
        QCOMPARE(parser.broken(), !withinLimit);
        QCOMPARE(received.size(), events);
        // Nothing is read past the break.
        QCOMPARE(parser.feed("data: b\n\n", received), withinLimit);
        // A parser that is still whole takes the extra event; a broken one refuses it and leaves
        // the list as it was.
        QCOMPARE(received.size(), events + (withinLimit ? 1 : 0));
    }

    void logServerSentEvent_writesTextIdNameAndData()
    {
        DevLogCapture log;
        logServerSentEvent(sse("log", " \"a\"\n", "3"));
        QCOMPARE(log.lines(), QStringList({"SSE: ServerSentEvent(id: 3, event: log, data:  \"a\"\n)", "SSE id: 3",
                                           "SSE ev: log", "SSE dt:  \"a\"\n"}));
    }

    void client_sendsOnlyTheStreamHeaders_andDeliversTheEvents()
    {
        m_server.clearRequests();
        TestHttpServer::Reply reply{200, "OK", "event: status\ndata: config\n\nevent: log\ndata: \"x\"\n\n",
                                    "text/event-stream"};
        m_server.setReply("GET", "/service/events/builds/abc/logs", reply);
        EventStreamClient client;
        // Attached before open(), so that no signal of the stream is missed.
        EventStreamRecorder received(client);
        client.open(QStringLiteral("/events/builds/abc/logs"));
        QVERIFY(QTest::qWaitFor([&] { return received.ended; }));

        QCOMPARE(received.events, Events({sse("status", " config\n"), sse("log", " \"x\"\n")}));
        QCOMPARE(received.failure, QString());
        QVERIFY(!client.isOpen());
        QCOMPARE(m_server.requests().size(), 1);
        const TestHttpServer::Request &request = m_server.requests().first();
        QCOMPARE(request.header("accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.header("cache-control"), QByteArray("no-cache"));
        QCOMPARE(request.header("Authorization"), "JWT " + token);
        QVERIFY(request.header("Platform").isEmpty());
        QVERIFY(request.header("content-type").isEmpty());
    }

    void client_largeBacklog_deliversEveryEventInOrder_thenEnds()
    {
        // More than the reply holds unread and than one turn of reading takes.
        QByteArray body;
        Events expected;
        for (int index = 0; index < 150000; ++index) {
            const QByteArray data = " \"line " + QByteArray::number(index) + " of a long build log\"";
            body += "event: log\ndata:" + data + "\n\n";
            expected.append(sse("log", QString::fromUtf8(data) + u'\n'));
        }
        // Guards the premise of the slot should the lines or their number be cut. At 47 bytes for
        // the shortest event, 150000 of them exceed 7 million bytes.
        QVERIFY(body.size() > 5 * 1024 * 1024);
        m_server.setReply("GET", "/service/events/builds/big/logs", {200, "OK", body, "text/event-stream"});
        EventStreamClient client;
        EventStreamRecorder received(client);
        // Counts the endings; the short wait after the first leaves a second one time to show.
        int endings = 0;
        connect(&client, &EventStreamClient::ended, &client, [&endings] { ++endings; });
        client.open(QStringLiteral("/events/builds/big/logs"));
        QVERIFY(QTest::qWaitFor([&] { return received.ended; }, 60000));
        QTest::qWait(50);
        QCOMPARE(endings, 1);
        QCOMPARE(received.failure, QString());
        QCOMPARE(received.events.size(), expected.size());
        QCOMPARE(received.events, expected);
    }

    void client_endsOnARedirect_withoutFollowingIt()
    {
        m_server.clearRequests();
        const QByteArray elsewhere = m_otherOrigin.address().toUtf8() + "/events/builds/abc/logs";
        // The target would answer with a valid stream, so a followed redirect would show both as a
        // request there and as an event.
        m_otherOrigin.setReply("GET", "/events/builds/abc/logs",
                               TestHttpServer::Reply{200, "OK", "data: a\n\n", "text/event-stream"});
        TestHttpServer::Reply redirect{302, "Found", "data: not an event\n\n", "text/event-stream"};
        redirect.headers = {{"Location", elsewhere}};
        m_server.setReply("GET", "/service/events/builds/abc/logs", redirect);

        EventStreamClient client;
        EventStreamRecorder received(client);
        client.open(QStringLiteral("/events/builds/abc/logs"));
        QVERIFY(QTest::qWaitFor([&] { return received.ended; }));
        QTest::qWait(100);

        QCOMPARE(received.failure, QStringLiteral("HTTP 302 Found"));
        QVERIFY(received.events.isEmpty());
        QCOMPARE(m_server.requests().size(), 1);
        QVERIFY(m_otherOrigin.requests().isEmpty());
    }

    void client_endlessLine_endsWithTheSizeFailure_afterTheEventsBefore()
    {
        // The second line passes the limit by 1024 bytes and its prefix, and no line end follows
        // it.
        const QByteArray body = "event: log\ndata: \"a\"\n\ndata: " + repeated(EventStreamParser::sizeLimit + 1024);
        m_server.setReply("GET", "/service/events/builds/endless/logs", {200, "OK", body, "text/event-stream"});
        EventStreamClient client;
        EventStreamRecorder received(client);
        client.open(QStringLiteral("/events/builds/endless/logs"));
        QVERIFY(QTest::qWaitFor([&] { return received.ended; }, 20000));
        QCOMPARE(received.events, Events({sse("log", " \"a\"\n")}));
        QCOMPARE(received.failure, locator().get<L10n>().eventStreamTooLarge("8"));
        QVERIFY(!client.isOpen());
    }

    void client_quietStream_outlivesTheInactivityLimit()
    {
        // Each byte comes well after the requests' inactivity limit.
        networkAccess().setTransferTimeout(100);
        // The limit is set on an object shared with other requests, so it has to go back even when
        // a check leaves the slot early.
        const auto restore = qScopeGuard([] { networkAccess().setTransferTimeout(inactivityLimitMilliseconds); });
        TestHttpServer::Reply reply{200, "OK", "data: a\n\n", "text/event-stream"};
        // The nine bytes, 250 ms apart, keep the stream going for about two seconds, and each gap
        // is longer than the limit of 100 ms.
        reply.byteInterval = 250;
        m_server.setReply("GET", "/service/events/builds/quiet/logs", reply);
        EventStreamClient client;
        EventStreamRecorder received(client);
        int opened = 0;
        connect(&client, &EventStreamClient::opened, &client, [&opened] { ++opened; });
        client.open(QStringLiteral("/events/builds/quiet/logs"));
        QVERIFY(QTest::qWaitFor([&] { return received.ended; }, 20000));
        QCOMPARE(received.failure, QString());
        QCOMPARE(received.events, Events({sse("message", " a\n")}));
        QCOMPARE(opened, 1);
    }

    void client_refusedConnection_endsWithTheFailure()
    {
        m_server.pause();
        EventStreamClient client;
        EventStreamRecorder received(client);
        client.open(QStringLiteral("/events/builds/abc/logs"));
        QVERIFY(QTest::qWaitFor([&] { return received.ended; }));
        // The server is back before the two checks below, either of which would leave the slot on
        // failure.
        m_server.resume();
        QVERIFY(!received.failure.isEmpty());
        QVERIFY(received.events.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEventStream)
#include "tst_event_stream.moc"
