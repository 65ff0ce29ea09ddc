// How the build endpoints read answers of every shape, and what they ask for,
// against a programmable server on loopback.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "builds/build_services.h"
#include "builds/log/log_body_decoder.h"
#include "builds/log/log_line_store.h"
#include "event_stream_recorder.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QTest>

namespace {

// Any text would do, as the test server does not check it. The stream test expects it back in the
// Authorization header.
const QByteArray token = "header.payload.signature";
// The service address gets a path of its own, so the tests also notice when an endpoint's path
// replaces it instead of being added to it.
const QByteArray rootPath = "/root";

// Gives the request target as the server receives it. The path comes without a leading slash:
// "events/builds/b1/logs" becomes "/root/events/builds/b1/logs".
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

// Each test sets the reply for a path, calls the endpoint and checks the response or the recorded
// request. One server and one token serve them all.
class TestBuildServiceAnswers : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;

    // The body goes out with status 200 whatever it holds. An error in a test using this helper
    // therefore comes from reading the body, not from the status.
    void answer(const QByteArray &path, const QByteArray &body)
    {
        m_server.setReply("GET", target(path), TestHttpServer::json(200, "OK", body));
    }

private slots:
    void initTestCase()
    {
        // The address is set before the locator is filled, and the token is registered after
        // setupLocator().
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + rootPath);
        setupLocator();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{token}));
    }

    // Some tests count the recorded requests or look at the first one, so those of earlier tests
    // and rows have to be gone.
    void init() { m_server.clearRequests(); }

    void getLogs_turnsEscapedLineBreaksIntoLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("logs");
        // The body is decoded in two steps. JSON turns the two backslashes into one, which leaves
        // a backslash and an n in the text; that pair then becomes a line break.
        QTest::newRow("escaped line break") << QByteArray(R"("one\\ntwo")") << false << "one\ntwo";
        QTest::newRow("line break of the JSON text") << QByteArray(R"("one\ntwo")") << false << "one\ntwo";
        // Only the pair of backslash and n is replaced in the second step. Other escapes left
        // after JSON decoding, such as \t or \x41, stay as they are.
        QTest::newRow("other escapes kept") << QByteArray(R"("a\\tb \\u0041 \\x41")") << false << R"(a\tb \u0041 \x41)";
        // A backslash in front does not protect the pair. JSON decoding leaves two backslashes and
        // an n; the first backslash stays and the second one forms a line break with the n.
        QTest::newRow("escaped backslash before n") << QByteArray(R"("a\\\\nb")") << false << "a\\\nb";
        QTest::newRow("backslash and n written as code points")
            << QByteArray(R"("a\u005c\u006eb \u005cn")") << false << "a\nb \n";
        QTest::newRow("JSON escapes") << QByteArray("\"\\\"q\\\" \\/ \\b\\f\\r\\t \\u00e9\"") << false
                                      << QStringLiteral("\"q\" / \b\f\r\t \u00e9");
        QTest::newRow("surrogate pair") << QByteArray(R"("\ud83d\ude00")") << false << QStringLiteral("\U0001F600");
        // Each half without its partner becomes U+FFFD and the text stays readable. A surrogate
        // written directly as UTF-8 bytes, further down, is an error instead.
        QTest::newRow("unpaired surrogates")
            << QByteArray(R"("\ud83dx\ude00")") << false << QStringLiteral("\uFFFDx\uFFFD");
        QTest::newRow("UTF-8 text") << QByteArray("\"caf\xC3\xA9 \xE2\x96\xB8 \xF0\x9F\x98\x80\"") << false
                                    << QStringLiteral("caf\u00E9 \u25B8 \U0001F600");
        // More lenient than the JSON standard, which does not allow this escape: the backslash is
        // dropped and the character kept.
        QTest::newRow("unknown escape stands for its character") << QByteArray(R"("\a")") << false << "a";
        QTest::newRow("white space around the text") << QByteArray(" \n\"x\"\r\n ") << false << "x";
        QTest::newRow("empty text") << QByteArray(R"("")") << false << "";
        // From here on the answer is refused as a whole. White space may follow the closing quote,
        // as the row above shows, but a second text may not.
        QTest::newRow("not a text") << QByteArray(R"({"log":"x"})") << true << "";
        QTest::newRow("empty body") << QByteArray() << true << "";
        QTest::newRow("unterminated text") << QByteArray("\"abc") << true << "";
        QTest::newRow("something after the text") << QByteArray(R"("a" "b")") << true << "";
        QTest::newRow("bad unicode escape") << QByteArray(R"("\u00g0")") << true << "";
        QTest::newRow("malformed UTF-8") << QByteArray("\"a\xC3(\"") << true << "";
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xC0\xAF\"") << true << "";
        QTest::newRow("UTF-8 surrogate") << QByteArray("\"\xED\xA0\x80\"") << true << "";
        QTest::newRow("UTF-8 past U+10FFFF") << QByteArray("\"\xF4\x90\x80\x80\"") << true << "";
        // The character needs three bytes, and the closing quote comes where the third should be.
        // The quote must not be swallowed as part of the character.
        QTest::newRow("UTF-8 cut by the end of the text") << QByteArray("\"\xE2\x96\"") << true << "";
    }

    void getLogs_turnsEscapedLineBreaksIntoLineBreaks()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(QString, logs);
        answer("api/v1/builds/b1/logs/", body);
        LogLineStore store;
        // The store starts with other text, so a successful answer has to replace what was there
        // and not add to it.
        store.reset(u"what the store held");
        const auto response = wait(BuildServices::getLogs("b1", store));
        QCOMPARE(response.error, error);
        if (error) {
            QCOMPARE(response.errorType, std::optional(APIErrors::formatError));
        } else {
            QCOMPARE(store.text(), logs);
            // The size counts UTF-8 bytes of the finished text, not characters. For the row "UTF-8
            // text" that is 14 bytes, while the QString has 9 units.
            QCOMPARE(*response.data, qint64(logs.toUtf8().size()));
        }
    }

    void logBodyDecoder_givesTheSameText_whereverTheBodyIsCut_data()
    {
        // The same table serves both tests, so a case added for the endpoint is also tried at
        // every cut.
        getLogs_turnsEscapedLineBreaksIntoLineBreaks_data();
    }

    void logBodyDecoder_givesTheSameText_whereverTheBodyIsCut()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(QString, logs);
        // Tries each pair of cuts with first <= second, ends included, so empty pieces occur as
        // well. A body of n bytes takes (n+1)(n+2)/2 rounds: 15 for the four bytes of the
        // unterminated text. The work grows with the square of the length, so keep the rows short.
        for (qsizetype first = 0; first <= body.size(); ++first) {
            for (qsizetype second = first; second <= body.size(); ++second) {
                // A decoder carries its state from piece to piece, for instance when a cut falls
                // inside an escape or a UTF-8 character. Each round therefore needs a new one.
                LogBodyDecoder decoder;
                QByteArray text;
                // The pieces are fed in order, and the chain stops at the first refusal. finish()
                // is needed because an empty body or a missing closing quote only shows once
                // nothing more comes.
                const bool read = decoder.feed(body.first(first), text)
                                  && decoder.feed(body.sliced(first, second - first), text)
                                  && decoder.feed(body.sliced(second), text) && decoder.finish(text);
                // read and error must be opposites, so equal values mean a wrong verdict. The text
                // is compared only after success, as a refused body may have left a part of it
                // behind.
                if (read == error || (read && text != logs.toUtf8()))
                    QFAIL(qPrintable(QStringLiteral("cut at %1 and %2").arg(first).arg(second)));
            }
        }
    }

    void getLogs_failureStatus_givesTheDetail()
    {
        m_server.setReply("GET", target("api/v1/builds/b1/logs/"),
                          TestHttpServer::json(404, "Not Found", R"({"detail": "No log."})"));
        LogLineStore store;
        const auto response = wait(BuildServices::getLogs("b1", store));
        QVERIFY(response.error);
        QCOMPARE(response.detail, QStringLiteral("No log."));
        // The body of a failed answer goes into the detail and must not reach the store as if it
        // were a log.
        QCOMPARE(store.textSize(), 0);
    }

    void getIPA_answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("url");
        QTest::newRow("address") << QByteArray("{\"url\":\"https://x/app.ipa\"}") << false << "https://x/app.ipa";
        QTest::newRow("no address") << QByteArray("{}") << true << "";
        QTest::newRow("null address") << QByteArray(R"({"url":null})") << true << "";
        QTest::newRow("address not a text") << QByteArray(R"({"url":5})") << true << "";
    }

    void getIPA_answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(QString, url);
        answer("api/v1/builds/b1/ipa/", body);
        const auto response = wait(BuildServices::getIPA("b1"));
        QCOMPARE(response.error, error);
        // An error row has no data, so the empty text stands in for it and matches the empty url
        // of the table.
        QCOMPARE(response.data.value_or(QString()), url);
    }

    void getFlutterVersionList_answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<std::optional<QStringList>>("versions");
        // The stable versions come first because the reader puts them there; in the body the beta
        // list is first.
        QTest::newRow("stable then beta") << QByteArray(R"({"beta":["3.1.0-1.pre"],"stable":["3.0.1","3.0.0"]})")
                                          << false << std::optional(QStringList{"3.0.1", "3.0.0", "3.1.0-1.pre"});
        // A missing list is not an error, but it gives no value at all. Two empty lists, in the
        // next row, give a list that is present and empty.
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
        // A count of -1 stands for a list that cannot be read. One bad build is enough: the good
        // build before it is not returned on its own.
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
        // Each of these characters would change the address if it went out as it is: the slash
        // would add a segment and the question mark would start a query. They have to arrive as
        // %20, %2F and %3F.
        const QString key = QStringLiteral("a b/c?");
        const QByteArray encoded = "api/v1/builds/a%20b%2Fc%3F/";
        // No replies are set up and the results are not looked at, since only the requests matter
        // here. Each call is awaited before the next, so the server records them in this order.
        wait(BuildServices::fetchBuild(key));
        wait(BuildServices::buildStop(key));
        wait(BuildServices::buildConnect(key));
        wait(BuildServices::getIPA(key));
        LogLineStore store;
        wait(BuildServices::getLogs(key, store));
        wait(BuildServices::downloadCode(key, {[](QByteArrayView) { return true; }}, nullptr));
        wait(BuildServices::downloadPatch(key, {[](QByteArrayView) { return true; }}, nullptr));

        QStringList requests;
        for (const auto &request : m_server.requests())
            requests.append(QString::fromUtf8(request.method + ' ' + request.target));
        // The connect address is the one among these without a slash at the end.
        QCOMPARE(requests, QStringList({"GET " + target(encoded), "POST " + target(encoded + "stop/"),
                                        "GET " + target(encoded + "connect"), "GET " + target(encoded + "ipa/"),
                                        "GET " + target(encoded + "logs/"), "GET " + target(encoded + "result/"),
                                        "GET " + target(encoded + "patch/")}));
        // Index 1 is the stop request. It carries an empty JSON object, not an empty body.
        QCOMPARE(m_server.requests().at(1).body, QByteArray("{}"));
    }

    void buildSSEClient_sendsOnlyTheStreamsHeaders()
    {
        m_server.setReply("GET", target("events/builds/b1/logs"),
                          TestHttpServer::Reply{200, "OK", "event: log\ndata: \"x\"\n\n", "text/event-stream", false});
        // The recorder is given a reference to the client made for this owner. The owner is
        // declared first and so is destroyed after the recorder.
        QObject owner;
        EventStreamRecorder stream(*BuildServices::buildSSEClient("b1", &owner));
        QVERIFY(QTest::qWaitFor([&] { return stream.ended; }, 10000));

        // The data keeps the space after the colon and ends with a line break, so whoever reads
        // the event has to expect both around the quoted text.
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
        // The redirect points to the stream of b1, which the test before this one set up.
        // Following it would show up as a second request.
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
        // The redirect status itself is reported as the failure, and the single recorded request
        // proves that the new address was not asked.
        QVERIFY2(stream.failure.startsWith("HTTP 302"), qPrintable(stream.failure));
        QCOMPARE(m_server.requests().size(), 1);
    }
};

// The test object is run under a QCoreApplication, whose event loop the loopback server and the
// awaited requests depend on.
QTEST_GUILESS_MAIN(TestBuildServiceAnswers)
#include "tst_build_service_answers.moc"
