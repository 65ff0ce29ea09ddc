// How the build detail reads its event stream and the answers of its fetches,
// against a programmable server on loopback.

#include "builds/build_provider.h"
#include "builds/view_models/build_detail_view_model.h"
#include "commons/detached.h"
#include "commons/http/event_stream_parser.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "test_http_server.h"
#include "user/token_model.h"
#include "user/user_provider.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

// The server's address is given to the application with this path added, so requests must keep a
// path the base address already has: target("api/v1/builds/b1/") is "/root/api/v1/builds/b1/".
const QByteArray rootPath = "/root";
const QString logsStart = QStringLiteral("----- Start of the logs -----\n");

QByteArray target(const QByteArray &path)
{
    return rootPath + '/' + path;
}

// Runs the task to its end while a local event loop turns, so the test server can answer in the
// same thread.
template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

QByteArray buildJson(const QByteArray &key, const QByteArray &statusCode)
{
    return QJsonDocument(QJsonObject{{"key", QString::fromLatin1(key)},
                                     {"build_type", "Configuration"},
                                     {"status_code", QString::fromLatin1(statusCode)}})
        .toJson();
}

// The build a page is opened with. What the server answers comes from buildJson(), so a test can
// let the two differ: a page opened "in_progress" may learn from its first fetch that the build
// has failed.
Build build(const QString &key, const QString &statusCode)
{
    return *Build::fromJson({{"key", key}, {"build_type", "Configuration"}, {"status_code", statusCode}});
}

// A log event numbered as the service numbers them: by the count of log lines
// once the event is in. It holds the lines `first` to `last` ("line N").
QByteArray numberedLines(int first, int last)
{
    QByteArray data = "\"";
    for (int line = first; line <= last; ++line)
        data += QByteArray(line > first ? "\\n" : "") + "line " + QByteArray::number(line);
    // The id is the number of the last line held, and the empty line at the end is what completes
    // the event.
    return "id: " + QByteArray::number(last) + "\nevent: log\ndata: " + data + "\"\n\n";
}

// One event per line.
QByteArray lineEvents(int first, int last)
{
    // lineEvents(1, 3) gives three events with the ids 1, 2 and 3, so for these the id is also the
    // number of the single line.
    QByteArray events;
    for (int line = first; line <= last; ++line)
        events += numberedLines(line, line);
    return events;
}

// The whole log as the service answers it: one JSON text whose line breaks are
// written as backslash and n.
QByteArray logSoFar(int lines)
{
    QByteArray text = "\"";
    for (int line = 1; line <= lines; ++line)
        text += QByteArray(line > 1 ? "\\\\n" : "") + "line " + QByteArray::number(line);
    return text + '"';
}

QString logLines(int lines)
{
    // The text a page shows while it follows a build: every line ends with a break, the last one
    // too. The whole log of a finished build is shown without that last break, so tests of
    // finished builds do not use this.
    QString text;
    for (int line = 1; line <= lines; ++line)
        text += QStringLiteral("line %1\n").arg(line);
    return text;
}

} // namespace

// One server and one set of providers serve all the tests. Each test uses a build key of its own,
// which keeps its replies and request counts apart from those of the others. A reply given with
// setReply() answers until it is replaced; those given with queueReply() are used up first, one
// per request and in order.
class TestBuildDetailEvents : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<UserProvider> m_users;
    // Built on *m_users, so it is declared after it and destroyed before it.
    std::unique_ptr<BuildProvider> m_builds;

    // A `byteInterval` above 0 makes the answer trickle in, which leaves time for another fetch or
    // for stream events to overtake it.
    void answerBuild(const QByteArray &key, const QByteArray &statusCode, int byteInterval = 0)
    {
        auto reply = TestHttpServer::json(200, "OK", buildJson(key, statusCode));
        reply.byteInterval = byteInterval;
        m_server.setReply("GET", target("api/v1/builds/" + key + "/"), reply);
    }

    // The whole log as the service has it so far, `lines` lines long.
    void answerLog(const QByteArray &key, int lines)
    {
        m_server.setReply("GET", target("api/v1/builds/" + key + "/logs/"),
                          TestHttpServer::json(200, "OK", logSoFar(lines)));
    }

    // The reply ends after its last event, and the page takes that for a lost stream and plans to
    // reopen it. Tests that want the events delivered once therefore set a long reconnect delay.
    void answerStream(const QByteArray &key, const QByteArray &events)
    {
        m_server.setReply("GET", target("events/builds/" + key + "/logs"),
                          TestHttpServer::Reply{200, "OK", events, "text/event-stream"});
    }

    // Compares the whole target, so requests to "api/v1/builds/b2/" do not include those to its
    // "connect" or "logs/" paths.
    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : m_server.requests())
            count += request.target == target(path);
        return count;
    }

private slots:
    // The address and the token are in place before the providers exist, and the user provider
    // comes first because the build provider is constructed from it.
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + rootPath);
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
        m_users = std::make_unique<UserProvider>();
        m_builds = std::make_unique<BuildProvider>(*m_users);
    }

    void init()
    {
        // Rows of one test share a key, so without this the counts of one row would include the
        // requests of the rows before it.
        m_server.clearRequests();
        // A reply failed twice, or read once ended, says so on Qt's own channel.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once|device not open")));
    }

    void logEvent_appendsItsDecodedLines_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("appended");
        QTest::newRow("one line") << QByteArray("event: log\ndata: \"Build created.\"\n\n") << "Build created.\n";
        QTest::newRow("two lines joined by an escaped line break")
            << QByteArray("event: log\ndata: \"one\\ntwo\"\n\n") << "one\ntwo\n";
        // The event stream format drops one space after the colon; the two that remain and those
        // at the end are left for the decoding of the literal to pass over.
        QTest::newRow("white space around the literal")
            << QByteArray("event: log\ndata:   \"padded\"  \n\n") << "padded\n";
        QTest::newRow("escapes decoded") << QByteArray("event: log\ndata: \"a\\tb \\u0041 \\\"q\\\"\"\n\n")
                                         << "a\tb A \"q\"\n";
        // The data decodes to "ends" with a line break. Each event's text must end with one, so a
        // break is added only where it is missing.
        QTest::newRow("a line break of its own is not doubled")
            << QByteArray("event: log\ndata: \"ends\\n\"\n\n") << "ends\n";
        QTest::newRow("other events change nothing") << QByteArray("event: ping\ndata: \"x\"\n\n") << "";
        QTest::newRow("UTF-8 text kept") << QByteArray("event: log\ndata: \"\xE2\x96\xB8 caf\xC3\xA9\"\n\n")
                                         << QStringLiteral("\u25B8 caf\u00E9\n");
        QTest::newRow("lines around a status event keep their order")
            << QByteArray("event: log\ndata: \"a\"\n\nevent: status\ndata: in_progress\n\nevent: log\ndata: \"b\"\n\n")
            << "a\nb\n";
    }

    void logEvent_appendsItsDecodedLines()
    {
        QFETCH(QByteArray, event);
        QFETCH(QString, appended);
        answerBuild("b1", "in_progress");
        answerLog("b1", 1);
        answerStream("b1", event);
        DevLogCapture log;
        BuildDetailViewModel viewModel(*m_builds, build("b1", "in_progress"), std::nullopt, false);
        // A stream reopened during the test would deliver the same event again; a minute's delay
        // prevents that.
        viewModel.setReconnectBaseDelay(60'000);
        // The stream's lines join the log so far once it is in.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !viewModel.streamOpen() && !viewModel.loading() && viewModel.logs().text().startsWith("line 1");
            },
            10000));
        QCOMPARE(viewModel.logs().text(), "line 1\n" + appended);
        // Cuts the event's name out of the row: "event: " takes 7 characters, and in "event: log"
        // the line break is at 10, so the 3 characters from 7 on are "log".
        QVERIFY(log.contains("SSE ev: " + QString::fromLatin1(event.mid(7, event.indexOf('\n') - 7))));
    }

    void statusEvent_mentioningConfig_connectsAndFetches_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<int>("connects");
        QTest::newRow("status config") << QByteArray("event: status\ndata: config\n\n") << 1;
        // The data need only contain "config", so "configuring" asks for the connection as well.
        QTest::newRow("substatus mentioning config") << QByteArray("event: substatus\ndata: configuring\n\n") << 1;
        QTest::newRow("status in progress") << QByteArray("event: status\ndata: in_progress\n\n") << 0;
    }

    void statusEvent_mentioningConfig_connectsAndFetches()
    {
        QFETCH(QByteArray, event);
        QFETCH(int, connects);
        answerBuild("b2", "in_progress");
        answerStream("b2", event);
        m_server.setReply("GET", target("api/v1/builds/b2/connect"),
                          TestHttpServer::json(400, "Bad Request", R"({"detail": "Not open yet."})"));
        m_platform->toasts->toasts.clear();
        BuildDetailViewModel viewModel(*m_builds, build("b2", "in_progress"), std::nullopt, false);
        // One fetch comes from opening the page, a further one from what the stream brings.
        QVERIFY(QTest::qWaitFor([&] { return requestsTo("api/v1/builds/b2/") >= 2; }, 10000));
        // Leaves time for a surplus connect request to show, yet stays well under the second after
        // which the ended stream is reopened and would repeat the event.
        QTest::qWait(100);
        QCOMPARE(requestsTo("api/v1/builds/b2/connect"), connects);
        // A refused connect request shows the service's detail.
        QCOMPARE(m_platform->toasts->toasts.size(), connects);
        if (connects)
            QCOMPARE(m_platform->toasts->toasts.first().message, QStringLiteral("Not open yet."));
    }

    void overlappingFetches_onlyTheLatestApplies()
    {
        answerBuild("b3", "stopped");
        m_server.setReply("GET", target("api/v1/builds/b3/logs/"), TestHttpServer::json(200, "OK", "\"log\""));
        BuildDetailViewModel viewModel(*m_builds, build("b3", "stopped"), std::nullopt, true);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.loading(); }, 10000));

        answerBuild("b3", "in_progress", 5); // an answer that takes a while
        startDetached(viewModel.fetchBuildInfo(), &viewModel);
        // Lets the slow request reach the server before the reply is exchanged; otherwise both
        // fetches would be answered with "failed" and nothing would overlap.
        QTest::qWait(50);
        answerBuild("b3", "failed");
        wait(viewModel.fetchBuildInfo());
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("failed"));
        QTest::qWait(1500); // the slow answer has arrived by now
        // The older fetch brings "in_progress" after the newer one has set "failed", and must be
        // dropped although it arrives last.
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("failed"));
    }

    void streamLostMidBuild_reopens_andTheLogHoldsEveryLineOnce_data()
    {
        QTest::addColumn<QByteArray>("firstStream");
        // The number of bytes after which the connection breaks; -1 lets the reply end normally.
        QTest::addColumn<qsizetype>("cutAfter");
        QTest::addColumn<int>("linesSoFar");
        QTest::addColumn<QByteArray>("secondStream");
        const QByteArray sixLines = lineEvents(1, 6);
        QTest::newRow("cut inside an event") << sixLines << sixLines.size() - 8 << 6 << lineEvents(5, 10);
        QTest::newRow("cut between events") << sixLines << sixLines.size() << 7 << lineEvents(8, 10);
        QTest::newRow("ended by the service") << lineEvents(1, 3) << qsizetype(-1) << 4 << lineEvents(4, 10);
        QTest::newRow("log so far ahead of the stream") << lineEvents(1, 2) << qsizetype(-1) << 8 << lineEvents(5, 10);
        QTest::newRow("an event of several lines half in the log so far")
            << lineEvents(1, 4) << qsizetype(-1) << 5 << numberedLines(5, 7) + lineEvents(8, 10);
        // A line longer than the parser accepts counts as a lost stream: the page reopens it and
        // goes on from the 3 lines of the log so far.
        QTest::newRow("a line past the size limit")
            << lineEvents(1, 3) + "data: " + QByteArray(EventStreamParser::sizeLimit + 1, 'x') << qsizetype(-1) << 3
            << lineEvents(4, 10);
    }

    void streamLostMidBuild_reopens_andTheLogHoldsEveryLineOnce()
    {
        QFETCH(QByteArray, firstStream);
        QFETCH(qsizetype, cutAfter);
        QFETCH(int, linesSoFar);
        QFETCH(QByteArray, secondStream);
        const QByteArray streamPath = target("events/builds/c1/logs");
        answerBuild("c1", "in_progress");
        TestHttpServer::Reply first{200, "OK", firstStream, "text/event-stream"};
        first.cutAfter = cutAfter;
        m_server.queueReply("GET", streamPath, first);
        m_server.queueReply("GET", streamPath, {200, "OK", secondStream, "text/event-stream"});
        // The first stream opens on an empty log; the second on the lines the service has by then.
        m_server.queueReply("GET", target("api/v1/builds/c1/logs/"), TestHttpServer::json(200, "OK", logSoFar(0)));
        m_server.queueReply("GET", target("api/v1/builds/c1/logs/"),
                            TestHttpServer::json(200, "OK", logSoFar(linesSoFar)));
        // Later attempts fail, so that nothing replaces the log the streams left.
        m_server.setReply("GET", streamPath, TestHttpServer::json(503, "Service Unavailable", {}));

        BuildDetailViewModel viewModel(*m_builds, build("c1", "in_progress"), std::nullopt, false);
        // Even with a delay this short the notice reads "1 s", the least it shows.
        viewModel.setReconnectBaseDelay(10);
        QStringList notices;
        // A notice can be replaced before the test looks again, so each different one is collected
        // as the view model announces its changes.
        connect(&viewModel, &BuildDetailViewModel::changed, &viewModel, [&] {
            if (!viewModel.streamNotice().isEmpty() && !notices.contains(viewModel.streamNotice()))
                notices.append(viewModel.streamNotice());
        });
        // The third request means that the second stream has been read to its end and lost as
        // well, so the log is complete.
        QVERIFY(QTest::qWaitFor([&] { return requestsTo("events/builds/c1/logs") >= 3; }, 20000));
        QCOMPARE(viewModel.logs().text(), logLines(10));
        // The log is fetched once for each stream that opens. The third attempt is refused and
        // adds no fetch.
        QCOMPARE(requestsTo("api/v1/builds/c1/logs/"), 2);
        QVERIFY(notices.contains(QStringLiteral("Connection lost, reconnecting in 1 s")));
    }

    void streamLost_waitsLongerAtEachAttempt()
    {
        answerBuild("c2", "in_progress");
        m_server.setReply("GET", target("events/builds/c2/logs"), TestHttpServer::json(503, "Service Unavailable", {}));
        BuildDetailViewModel viewModel(*m_builds, build("c2", "in_progress"), std::nullopt, false);
        QStringList notices;
        connect(&viewModel, &BuildDetailViewModel::changed, &viewModel, [&] {
            // On an empty list value(-1) gives an empty string, so the first notice is accepted.
            // Later ones are added only when they differ from the last, since a change can be
            // announced without a new notice.
            if (!viewModel.streamNotice().isEmpty() && notices.value(notices.size() - 1) != viewModel.streamNotice())
                notices.append(viewModel.streamNotice());
        });
        QVERIFY(QTest::qWaitFor([&] { return notices.size() >= 3; }, 20000));
        // With the default delay the wait doubles after each failure in a row.
        QCOMPARE(notices.first(3),
                 QStringList({"Connection lost, reconnecting in 1 s", "Connection lost, reconnecting in 2 s",
                              "Connection lost, reconnecting in 4 s"}));
        // Each notice follows one failed attempt, and the fourth attempt is still 4 seconds away.
        QCOMPARE(requestsTo("events/builds/c2/logs"), 3);
    }

    void buildFoundFinished_closesTheStream_forGood()
    {
        answerBuild("c3", "failed");
        m_server.setReply("GET", target("api/v1/builds/c3/logs/"), TestHttpServer::json(200, "OK", logSoFar(2)));
        TestHttpServer::Reply quiet{200, "OK", lineEvents(1, 1), "text/event-stream"};
        // The server sends the head of the reply and then nothing, so the stream stays open
        // without a word. That the build is over can be learnt only from the fetch.
        quiet.stall = TestHttpServer::Stall::afterHead;
        m_server.setReply("GET", target("events/builds/c3/logs"), quiet);
        BuildDetailViewModel viewModel(*m_builds, build("c3", "in_progress"), std::nullopt, false);
        viewModel.setReconnectBaseDelay(10);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.loading(); }, 10000));
        // With a base delay of 10 ms a stream reopened by mistake would be counted within this
        // time.
        QTest::qWait(200);
        QVERIFY(!viewModel.streamOpen());
        QCOMPARE(requestsTo("events/builds/c3/logs"), 1);
        QVERIFY(viewModel.streamNotice().isEmpty());
        // The whole log of the finished build, hence no line break at the end.
        QCOMPARE(viewModel.logs().text(), QStringLiteral("line 1\nline 2"));
    }

    void statusBurst_fetchesTheBuildAFewTimes_andShowsTheLastStatus()
    {
        QByteArray events;
        // One fetch per event would mean 3000 requests. Events that arrive while a fetch is on its
        // way must share a later one.
        for (int index = 0; index < 3000; ++index)
            events += "event: status\ndata: in_progress\n\n";
        answerStream("c4", events);
        answerLog("c4", 0);
        // The first answer comes slowly, while the events arrive; the later ones
        // tell where the build stands after them.
        auto slow = TestHttpServer::json(200, "OK", buildJson("c4", "waiting_instance"));
        slow.byteInterval = 2;
        m_server.queueReply("GET", target("api/v1/builds/c4/"), slow);
        answerBuild("c4", "in_progress");
        DevLogCapture log;
        BuildDetailViewModel viewModel(*m_builds, build("c4", "waiting_instance"), std::nullopt, false);
        // Keeps the stream from being reopened, which would send the whole burst again.
        viewModel.setReconnectBaseDelay(60'000);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.streamOpen(); }, 20000));
        QCOMPARE(log.lines().count(QStringLiteral("SSE ev: status")), 3000);
        QVERIFY(QTest::qWaitFor(
            [&] { return viewModel.currentBuild() && viewModel.currentBuild()->statusCode == u"in_progress"; }, 20000));
        // Gives a late fetch time to be counted, or to change the status, before the final checks.
        QTest::qWait(300);
        QVERIFY2(requestsTo("api/v1/builds/c4/") <= 4, qPrintable(QString::number(requestsTo("api/v1/builds/c4/"))));
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("in_progress"));
    }

    // The service streams only what happens once a stream is open: the lines
    // written before are taken with the log so far, even for a build just started.
    void justStarted_firstStream_joinsTheLogSoFar()
    {
        answerBuild("c5", "in_progress");
        answerLog("c5", 3);
        answerStream("c5", lineEvents(2, 5));
        BuildDetailViewModel viewModel(*m_builds, build("c5", "in_progress"), std::nullopt, false);
        viewModel.setReconnectBaseDelay(60'000);
        QVERIFY(QTest::qWaitFor([&] { return viewModel.logs().text().contains("line 5"); }, 10000));
        QCOMPARE(viewModel.logs().text(), logLines(5));
        QCOMPARE(requestsTo("api/v1/builds/c5/logs/"), 1);
    }

    void failedBuildFetch_isMadeAgain_untilTheServiceAnswers()
    {
        for (int failure = 0; failure < 3; ++failure)
            m_server.queueReply("GET", target("api/v1/builds/c6/"),
                                TestHttpServer::json(503, "Service Unavailable", {}));
        answerBuild("c6", "succeeded");
        answerLog("c6", 2);
        // A line that starts with a colon is a comment in the event stream format and raises no
        // event, so nothing on the stream can prompt the fetch.
        TestHttpServer::Reply quiet{200, "OK", ": quiet\n\n", "text/event-stream"};
        quiet.stall = TestHttpServer::Stall::afterHead;
        m_server.setReply("GET", target("events/builds/c6/logs"), quiet);
        BuildDetailViewModel viewModel(*m_builds, build("c6", "in_progress"), std::nullopt, false);
        viewModel.setReconnectBaseDelay(10);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.loading(); }, 10000));
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("succeeded"));
        // The three queued failures are used up first, so the fourth fetch is the earliest that
        // can succeed.
        QVERIFY(requestsTo("api/v1/builds/c6/") >= 4);
        QVERIFY(!viewModel.streamOpen());
        QCOMPARE(viewModel.logs().text(), QStringLiteral("line 1\nline 2"));
    }

    // A build that ended while its stream was lost has no event left to tell it.
    void streamReopened_fetchesTheBuild_forWhatItMissed()
    {
        answerBuild("c7", "in_progress");
        answerLog("c7", 2);
        const QByteArray streamPath = target("events/builds/c7/logs");
        m_server.queueReply("GET", streamPath, {200, "OK", lineEvents(1, 2), "text/event-stream"});
        TestHttpServer::Reply quiet{200, "OK", ": quiet\n\n", "text/event-stream"};
        quiet.stall = TestHttpServer::Stall::afterHead;
        m_server.setReply("GET", streamPath, quiet);
        BuildDetailViewModel viewModel(*m_builds, build("c7", "in_progress"), std::nullopt, false);
        // Long enough to check the old status and change the server's answer before the stream
        // reopens.
        viewModel.setReconnectBaseDelay(1000);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.streamNotice().isEmpty(); }, 10000));
        QTest::qWait(200); // the fetch of the lost stream has its answer
        // The fetch caused by the lost stream has already been answered with "in_progress". The
        // later "succeeded" can therefore come only from a fetch made on reopening, because the
        // second stream stays silent.
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("in_progress"));
        answerBuild("c7", "succeeded");
        QVERIFY(QTest::qWaitFor(
            [&] { return viewModel.currentBuild()->statusCode == u"succeeded" && !viewModel.streamOpen(); }, 10000));
        QCOMPARE(requestsTo("events/builds/c7/logs"), 2);
        // The whole log is fetched after the build is found finished, so it may come in a little
        // later. The missing last line break shows that it has replaced the streamed lines.
        QTRY_COMPARE_WITH_TIMEOUT(viewModel.logs().text(), QStringLiteral("line 1\nline 2"), 5000);
    }

    void refusedCredential_stopsFollowing_andSaysSo()
    {
        // Unlike the 503 of the other tests, a 401 is not tried again: a repeated request would
        // carry the same refused token.
        const auto refused = TestHttpServer::json(401, "Unauthorized", R"({"detail": "Signature has expired."})");
        m_server.setReply("GET", target("api/v1/builds/c8/"), refused);
        m_server.setReply("GET", target("events/builds/c8/logs"), refused);
        BuildDetailViewModel viewModel(*m_builds, build("c8", "in_progress"), std::nullopt, false);
        viewModel.setReconnectBaseDelay(200);
        const QString notice = QStringLiteral("The service refused the sign-in, so this build is no longer followed: "
                                              "sign in again to see where it stands.");
        QVERIFY(QTest::qWaitFor([&] { return viewModel.streamNotice() == notice; }, 10000));
        // Longer than the 200 ms delay, so a planned retry would have replaced the notice or
        // raised the count by now.
        QTest::qWait(300);
        QCOMPARE(viewModel.streamNotice(), notice);
        QVERIFY(!viewModel.streamOpen());
        QCOMPARE(requestsTo("events/builds/c8/logs"), 1);
        QVERIFY(requestsTo("api/v1/builds/c8/") <= 2);
        // No fetch has brought a build, so the page never got past loading.
        QVERIFY(viewModel.loading());
    }

    void failedLogFetch_showsThatThereIsNoLog()
    {
        answerBuild("b4", "failed");
        // Only the build itself has an answer set for this key. The log's fetch fails, yet loading
        // still ends and a fixed text stands in for the log.
        BuildDetailViewModel viewModel(*m_builds, build("b4", "failed"), std::nullopt, true);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.loading(); }, 10000));
        QCOMPARE(viewModel.logs().text(), QStringLiteral("Log file does not exist"));
    }
};

// Defines a main() of its own, so this file is built as a separate test program from the other
// one.
QTEST_GUILESS_MAIN(TestBuildDetailEvents)
#include "tst_build_detail_events.moc"
