// The API key calls as a test server on 127.0.0.1 sees and answers them: paths,
// and answers of the wrong shape.

#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "profile/profile_provider.h"
#include "profile/profile_services.h"
#include "profile/view_models/generate_api_key_view_model.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QTest>

namespace {

// An empty path gives the address of the list, "new" the one for creation, and an encoded key text
// the one for deletion.
QByteArray target(const QByteArray &path)
{
    return "/service/api/v1/apikeys/" + path;
}

} // namespace

// The server is shared by the whole run and answers with replies set by the test, so odd bodies
// can be tried that a real service would not send. Its record of requests is cleared before each
// row.
class TestProfileRequests : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    // The extra "/service" checks that a path in the configured address is kept in front of
    // "/api/v1".
    void initTestCase() { qputenv("TARNIX_API_URL", m_server.address().toUtf8() + "/service"); }

    void init()
    {
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        // No user signs in here; the calls need a token in the locator, and the prepared replies
        // do not depend on its content.
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
        m_server.clearRequests();
    }

    void keyText_inTheDeletePath_staysOneSegment_data()
    {
        QTest::addColumn<QString>("keyText");
        // The expected last segment as sent, percent-encoded. An empty value marks a key text for
        // which no request may go out.
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("plain") << "ab12cd34" << QByteArray("ab12cd34");
        QTest::newRow("slash") << "a/b" << QByteArray("a%2Fb");
        QTest::newRow("question mark") << "a?b" << QByteArray("a%3Fb");
        QTest::newRow("hash") << "a#b" << QByteArray("a%23b");
        // By the URL rules a segment of one or two dots is a step in the path and is resolved
        // away, so the request would go to another address, such as the list itself. These two
        // fail before sending.
        QTest::newRow("dot (never sent)") << "." << QByteArray();
        QTest::newRow("dot dot (never sent)") << ".." << QByteArray();
        QTest::newRow("dots inside") << "a..b" << QByteArray("a..b");
        // With its slashes encoded, the text is one segment that merely begins with dots, so it
        // cannot climb to another resource.
        QTest::newRow("dot dot slash") << "../teams/1" << QByteArray("..%2Fteams%2F1");
        QTest::newRow("spaces") << " a b " << QByteArray("%20a%20b%20");
        // The é is encoded as its two UTF-8 bytes, C3 and A9.
        QTest::newRow("non-ASCII") << "clé" << QByteArray("cl%C3%A9");
    }

    void keyText_inTheDeletePath_staysOneSegment()
    {
        QFETCH(QString, keyText);
        QFETCH(QByteArray, path);
        m_server.setReply("DELETE", target(path), TestHttpServer::Reply{204, "No Content"});
        const auto response = QCoro::waitFor(ProfileServices::deleteApiKey(keyText));
        if (path.isEmpty()) {
            QVERIFY(response.error);
            // The error alone could also come from the server's answer; the empty record shows
            // that the text was refused locally.
            QVERIFY(m_server.requests().isEmpty());
            return;
        }
        QCOMPARE(m_server.requests().size(), 1);
        // Compares the raw target, so a text encoded twice, such as a%252Fb, would fail.
        QCOMPARE(m_server.requests().first().target, target(path));
        QVERIFY(!response.error);
    }

    void keyList_ofAnotherShape_failsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");
        QTest::newRow("texts") << QByteArray(R"(["ab12cd34","ef56ab78"])") << false;
        QTest::newRow("empty") << QByteArray("[]") << false;
        // One wrong element fails the whole list. Skipping it would show an incomplete list as if
        // it were complete.
        QTest::newRow("a number among texts") << QByteArray(R"(["ab12cd34",7])") << true;
        QTest::newRow("an object") << QByteArray(R"({"keys":["ab12cd34"]})") << true;
    }

    void keyList_ofAnotherShape_failsAsAWhole()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);
        m_server.setReply("GET", target(""), TestHttpServer::json(200, "OK", body));
        ProfileProvider provider;
        DevLogCapture log;
        const auto response = QCoro::waitFor(provider.fetchApiKeys());
        QCOMPARE(response.error, failed);
        QCOMPARE(!provider.apiKeys(), failed);
        QCOMPARE(log.contains("ApiKeys list not retrieved"), failed);
        // The expected text is the body without quotes and brackets: ["ab12cd34","ef56ab78"]
        // becomes ab12cd34,ef56ab78. This works while the bodies contain no blanks.
        if (!failed)
            QCOMPARE(provider.apiKeys()->join(u','), QString::fromUtf8(body).remove(u'"').remove(u'[').remove(u']'));
    }

    void creation_withoutAKeyInTheAnswer_addsNothing_andStaysInTheFirstState_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no key") << QByteArray("{}");
        QTest::newRow("key null") << QByteArray(R"({"key":null})");
        QTest::newRow("key a number") << QByteArray(R"({"key":12})");
    }

    void creation_withoutAKeyInTheAnswer_addsNothing_andStaysInTheFirstState()
    {
        QFETCH(QByteArray, body);
        m_server.setReply("GET", target(""), TestHttpServer::json(200, "OK", R"(["ab12cd34"])"));
        m_server.setReply("POST", target("new"), TestHttpServer::json(201, "Created", body));
        ProfileProvider provider;
        // The list has to be fetched first, because a provider without one ignores additions and
        // the check below would prove nothing.
        QCoro::waitFor(provider.fetchApiKeys());
        GenerateApiKeyViewModel generate(provider);

        // The status 201 is not enough: without a text under "key" the creation counts as failed.
        QCOMPARE(QCoro::waitFor(generate.onCreateApiKeySubmit()), false);
        QVERIFY(!generate.apiKey());
        QCOMPARE(*provider.apiKeys(), QStringList{"ab12cd34"});
        // The answer was no refusal and has no detail to show, so no toast appears, unlike after a
        // refused token.
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        // The creation comes after the fetch, so it is the last request; it sends an empty JSON
        // object as its body.
        QCOMPARE(m_server.requests().last().body, QByteArray("{}"));
    }

    void shortKey_isListedWhole()
    {
        m_server.setReply("GET", target(""), TestHttpServer::json(200, "OK", "[]"));
        m_server.setReply("POST", target("new"), TestHttpServer::json(201, "Created", R"({"key":"abc"})"));
        ProfileProvider provider;
        QCoro::waitFor(provider.fetchApiKeys());
        GenerateApiKeyViewModel generate(provider);
        QVERIFY(QCoro::waitFor(generate.onCreateApiKeySubmit()));
        // "abc" is shorter than the 8 characters usually listed, so the cut must accept short
        // texts and keep them whole.
        QCOMPARE(*provider.apiKeys(), QStringList{"abc"});
    }
};

QTEST_MAIN(TestProfileRequests)
#include "tst_profile_requests.moc"
