// How the build endpoints read answers of every shape, and what they ask for,
// against a programmable server on loopback.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "builds/build_services.h"
#include "event_stream_recorder.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QTest>

namespace {

const QByteArray token = "header.payload.signature";
const QByteArray rootPath = "/root";

QByteArray target(const QByteArray &path)
{
    return rootPath + '/' + path;
}

template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

} // namespace

class TestBuildServiceAnswers : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;

    void answer(const QByteArray &path, const QByteArray &body)
    {
        m_server.setReply("GET", target(path), TestHttpServer::json(200, "OK", body));
    }

private slots:
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + rootPath);
        setupLocator();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{token}));
    }

    void init() { m_server.clearRequests(); }

    void getLogs_turnsEscapedLineBreaksIntoLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("logs");
        QTest::newRow("escaped line break") << QByteArray(R"("one\\ntwo")") << false << "one\ntwo";
        QTest::newRow("line break of the JSON text") << QByteArray(R"("one\ntwo")") << false << "one\ntwo";
        QTest::newRow("other escapes kept") << QByteArray(R"("a\\tb \\u0041 \\x41")") << false << R"(a\tb \u0041 \x41)";
        QTest::newRow("escaped backslash before n") << QByteArray(R"("a\\\\nb")") << false << "a\\\nb";
        QTest::newRow("not a text") << QByteArray(R"({"log":"x"})") << true << "";
    }

    void getLogs_turnsEscapedLineBreaksIntoLineBreaks()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(QString, logs);
        answer("api/v1/builds/b1/logs/", body);
        const auto response = wait(BuildServices::getLogs("b1"));
        QCOMPARE(response.error, error);
        if (error)
            QCOMPARE(response.errorType, std::optional(APIErrors::formatError));
        else
            QCOMPARE(*response.data, logs);
    }

    void getIPA_addressMayBeAbsent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("url");
        QTest::newRow("address") << QByteArray("{\"url\":\"https://x/app.ipa\"}") << false << "https://x/app.ipa";
        QTest::newRow("no address") << QByteArray("{}") << false << "";
        QTest::newRow("null address") << QByteArray(R"({"url":null})") << false << "";
        QTest::newRow("address not a text") << QByteArray(R"({"url":5})") << true << "";
    }

    void getIPA_addressMayBeAbsent()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(QString, url);
        answer("api/v1/builds/b1/ipa/", body);
        const auto response = wait(BuildServices::getIPA("b1"));
        QCOMPARE(response.error, error);
        QCOMPARE(response.data.value_or(QString()), url);
    }

    void getFlutterVersionList_answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<std::optional<QStringList>>("versions");
        QTest::newRow("stable then beta") << QByteArray(R"({"beta":["3.1.0-1.pre"],"stable":["3.0.1","3.0.0"]})")
                                          << false << std::optional(QStringList{"3.0.1", "3.0.0", "3.1.0-1.pre"});
        QTest::newRow("no beta") << QByteArray(R"({"stable":["3.0.1"]})") << false << std::optional<QStringList>();
        QTest::newRow("empty lists") << QByteArray(R"({"stable":[],"beta":[]})") << false
                                     << std::optional(QStringList());
        QTest::newRow("not a list") << QByteArray(R"({"stable":"3.0.1","beta":[]})") << true
                                    << std::optional<QStringList>();
        QTest::newRow("not texts") << QByteArray(R"({"stable":[3],"beta":[]})") << true << std::optional<QStringList>();
    }

    void getFlutterVersionList_answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(std::optional<QStringList>, versions);
        answer("api/v1/flutter-versions/", body);
        const auto response = wait(BuildServices::getFlutterVersionList());
        QCOMPARE(response.error, error);
        QCOMPARE(response.data, versions);
    }

    void getBuilds_oneMalformedBuild_failsTheWholeList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QByteArray("[]") << 0;
        QTest::newRow("two builds") << QByteArray(R"([{"key":"a","build_type":null},{"key":"b"}])") << 2;
        QTest::newRow("wrong member type") << QByteArray(R"([{"key":"a"},{"key":7}])") << -1;
        QTest::newRow("not an object") << QByteArray(R"([{"key":"a"},"b"])") << -1;
        QTest::newRow("not a list") << QByteArray(R"({"key":"a"})") << -1;
    }

    void getBuilds_oneMalformedBuild_failsTheWholeList()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        answer("api/v1/builds/?all=true", body);
        const auto response = wait(BuildServices::getBuilds());
        QCOMPARE(response.error, count < 0);
        if (count < 0)
            QCOMPARE(response.errorType, std::optional(APIErrors::formatError));
        else
            QCOMPARE(response.data->size(), count);
    }

    void perBuildRequests_encodeTheKeyAsOneSegment()
    {
        const QString key = QStringLiteral("a b/c?");
        const QByteArray encoded = "api/v1/builds/a%20b%2Fc%3F/";
        wait(BuildServices::fetchBuild(key));
        wait(BuildServices::buildStop(key));
        wait(BuildServices::buildConnect(key));
        wait(BuildServices::getIPA(key));
        wait(BuildServices::getLogs(key));
        wait(BuildServices::downloadCode(key, {[](QByteArrayView) { return true; }}, nullptr));
        wait(BuildServices::downloadPatch(key, {[](QByteArrayView) { return true; }}, nullptr));

        QStringList requests;
        for (const auto &request : m_server.requests())
            requests.append(QString::fromUtf8(request.method + ' ' + request.target));
        QCOMPARE(requests, QStringList({"GET " + target(encoded), "POST " + target(encoded + "stop/"),
                                        "GET " + target(encoded + "connect"), "GET " + target(encoded + "ipa/"),
                                        "GET " + target(encoded + "logs/"), "GET " + target(encoded + "result/"),
                                        "GET " + target(encoded + "patch/")}));
        QCOMPARE(m_server.requests().at(1).body, QByteArray("{}"));
    }

    void buildSSEClient_sendsOnlyTheStreamsHeaders()
    {
        m_server.setReply("GET", target("events/builds/b1/logs"),
                          TestHttpServer::Reply{200, "OK", "event: log\ndata: \"x\"\n\n", "text/event-stream", false});
        QObject owner;
        EventStreamRecorder stream(*BuildServices::buildSSEClient("b1", &owner));
        QVERIFY(QTest::qWaitFor([&] { return stream.ended; }, 10000));

        QCOMPARE(stream.events, (QList<ServerSentEvent>{{{}, "log", " \"x\"\n"}}));
        const auto &request = m_server.requests().first();
        QCOMPARE(request.target, target("events/builds/b1/logs"));
        QCOMPARE(request.header("accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.header("cache-control"), QByteArray("no-cache"));
        QCOMPARE(request.header("Authorization"), "JWT " + token);
        QVERIFY(request.header("Platform").isEmpty());
    }

    void buildSSEClient_doesNotFollowRedirects()
    {
        m_server.setReply(
            "GET", target("events/builds/b2/logs"),
            TestHttpServer::Reply{302,
                                  "Found",
                                  {},
                                  "text/plain",
                                  false,
                                  {{"Location", m_server.address().toUtf8() + target("events/builds/b1/logs")}}});
        QObject owner;
        EventStreamRecorder stream(*BuildServices::buildSSEClient("b2", &owner));
        QVERIFY(QTest::qWaitFor([&] { return stream.ended; }, 10000));
        QVERIFY2(stream.failure.startsWith("HTTP 302"), qPrintable(stream.failure));
        QCOMPARE(m_server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBuildServiceAnswers)
#include "tst_build_service_answers.moc"
