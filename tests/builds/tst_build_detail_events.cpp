// How the build detail reads its event stream and the answers of its fetches,
// against a programmable server on loopback.

#include "builds/build_provider.h"
#include "builds/view_models/build_detail_view_model.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "test_http_server.h"
#include "user/token_model.h"
#include "user/user_provider.h"

#include <QJsonDocument>
#include <QTest>

namespace {

const QByteArray rootPath = "/root";
const QString logsStart = QStringLiteral("----- Start of the logs -----\n");

QByteArray target(const QByteArray &path)
{
    return rootPath + '/' + path;
}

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

Build build(const QString &key, const QString &statusCode)
{
    return *Build::fromJson({{"key", key}, {"build_type", "Configuration"}, {"status_code", statusCode}});
}

} // namespace

class TestBuildDetailEvents : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<UserProvider> m_users;
    std::unique_ptr<BuildProvider> m_builds;

    void answerBuild(const QByteArray &key, const QByteArray &statusCode, int byteInterval = 0)
    {
        auto reply = TestHttpServer::json(200, "OK", buildJson(key, statusCode));
        reply.byteInterval = byteInterval;
        m_server.setReply("GET", target("api/v1/builds/" + key + "/"), reply);
    }

    void answerStream(const QByteArray &key, const QByteArray &events)
    {
        m_server.setReply("GET", target("events/builds/" + key + "/logs"),
                          TestHttpServer::Reply{200, "OK", events, "text/event-stream"});
    }

    int requestsTo(const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : m_server.requests())
            count += request.target == target(path);
        return count;
    }

private slots:
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + rootPath);
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
        m_users = std::make_unique<UserProvider>();
        m_builds = std::make_unique<BuildProvider>(*m_users);
    }

    void init() { m_server.clearRequests(); }

    void logEvent_appendsItsDecodedLines_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("appended");
        QTest::newRow("one line") << QByteArray("event: log\ndata: \"Build created.\"\n\n") << "Build created.\n";
        QTest::newRow("two lines joined by an escaped line break")
            << QByteArray("event: log\ndata: \"one\\ntwo\"\n\n") << "one\ntwo\n";
        QTest::newRow("white space around the literal")
            << QByteArray("event: log\ndata:   \"padded\"  \n\n") << "padded\n";
        QTest::newRow("escapes decoded") << QByteArray("event: log\ndata: \"a\\tb \\u0041 \\\"q\\\"\"\n\n")
                                         << "a\tb A \"q\"\n";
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
        answerStream("b1", event);
        DevLogCapture log;
        BuildDetailViewModel viewModel(*m_builds, build("b1", "in_progress"), std::nullopt, false);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.streamOpen() && !viewModel.loading(); }, 10000));
        QCOMPARE(viewModel.logs().text(), logsStart + appended);
        QVERIFY(log.contains("SSE ev: " + QString::fromLatin1(event.mid(7, event.indexOf('\n') - 7))));
    }

    void statusEvent_mentioningConfig_connectsAndFetches_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<int>("connects");
        QTest::newRow("status config") << QByteArray("event: status\ndata: config\n\n") << 1;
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
        QVERIFY(QTest::qWaitFor([&] { return requestsTo("api/v1/builds/b2/") == 2; }, 10000));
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
        QTest::qWait(50);
        answerBuild("b3", "failed");
        wait(viewModel.fetchBuildInfo());
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("failed"));
        QTest::qWait(1500); // the slow answer has arrived by now
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("failed"));
    }

    void failedLogFetch_showsThatThereIsNoLog()
    {
        answerBuild("b4", "failed");
        BuildDetailViewModel viewModel(*m_builds, build("b4", "failed"), std::nullopt, true);
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.loading(); }, 10000));
        QCOMPARE(viewModel.logs().text(), QStringLiteral("Log file does not exist"));
    }
};

QTEST_GUILESS_MAIN(TestBuildDetailEvents)
#include "tst_build_detail_events.moc"
