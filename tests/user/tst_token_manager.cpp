#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/api_request.h"
#include "dev_log_capture.h"
#include "memory_secret_store.h"
#include "test_http_server.h"
#include "user/token_manager.h"

#include <QJsonDocument>
#include <QTest>

namespace {
const QString storedKey = QStringLiteral("tokenTarnix");
}

class TestTokenManager : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::shared_ptr<MemorySecretStore> m_store;

    QString currentToken() { return locator().get<TokenModel>().token; }

private slots:
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8());
        setupLocator();
    }

    void init()
    {
        m_store = std::make_shared<MemorySecretStore>();
        locator().registerSingleton<SecretStore>(m_store);
        locator().unregister<TokenModel>();
        m_server.clearRequests();
    }

    void generateNewToken_sendsCredentialsWithoutAuthorization_andStoresNothing()
    {
        m_server.setReply("POST", "/api-token-auth/", TestHttpServer::json(200, "OK", R"({"token":"fresh"})"));
        const auto response = QCoro::waitFor(
            TokenManager::generateNewToken(QStringLiteral("ada@example.com"), QStringLiteral(" pass word ")));

        QVERIFY(!response.error);
        QCOMPARE(response.data->token, QStringLiteral("fresh"));
        const auto &request = m_server.requests().first();
        QVERIFY(request.header("Authorization").isEmpty());
        QCOMPARE(QJsonDocument::fromJson(request.body).object(),
                 (QJsonObject{{"email", "ada@example.com"}, {"password", " pass word "}}));
        QVERIFY(m_store->values.isEmpty());
        QVERIFY(!locator().isRegistered<TokenModel>());
    }

    void generateNewToken_rejected_handsFieldTextsOn()
    {
        m_server.setReply(
            "POST", "/api-token-auth/",
            TestHttpServer::json(400, "Bad Request",
                                 R"({"non_field_errors":["Unable to log in with provided credentials."]})"));
        const auto response = QCoro::waitFor(TokenManager::generateNewToken("ada@example.com", "wrong"));

        QVERIFY(response.error);
        QCOMPARE(response.errors.value("non_field_errors"),
                 QStringLiteral("Unable to log in with provided credentials."));
        QVERIFY(m_store->values.isEmpty());
    }

    void writeToken_twice_replacesStoreAndLocator_andRequestsCarryTheSecond()
    {
        QVERIFY(QCoro::waitFor(TokenManager::writeToken({"first"})));
        QVERIFY(QCoro::waitFor(TokenManager::writeToken({"second"})));

        QCOMPARE(m_store->values.value(storedKey), QStringLiteral(R"({"token":"second"})"));
        QCOMPARE(currentToken(), QStringLiteral("second"));
        m_server.setReply("GET", "/api/v1/my-account/", TestHttpServer::json(200, "OK", "{}"));
        QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/my-account/")));
        QCOMPARE(m_server.requests().first().header("Authorization"), QByteArray("JWT second"));
    }

    void writeToken_withoutSecretStore_yieldsFalseButServesThisRun()
    {
        m_store->setAvailable(false);
        QVERIFY(!QCoro::waitFor(TokenManager::writeToken({"only-in-memory"})));
        QCOMPARE(currentToken(), QStringLiteral("only-in-memory"));
    }

    void readToken_returnsStoredTokenWithoutRegistering()
    {
        m_store->values.insert(storedKey, R"({"token":"kept"})");
        const auto model = QCoro::waitFor(TokenManager::readToken());
        QCOMPARE(model->token, QStringLiteral("kept"));
        QVERIFY(!locator().isRegistered<TokenModel>());
    }

    void readToken_malformedValue_countsAsNoneAndIsDeleted_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "garbage";
        QTest::newRow("array") << R"(["t"])";
        QTest::newRow("token not text") << R"({"token":5})";
        QTest::newRow("no token member") << R"({"jwt":"t"})";
    }

    void readToken_malformedValue_countsAsNoneAndIsDeleted()
    {
        QFETCH(QString, stored);
        m_store->values.insert(storedKey, stored);
        QVERIFY(!QCoro::waitFor(TokenManager::readToken()));
        QVERIFY(!m_store->values.contains(storedKey));
    }

    void clearToken_thenAuthenticatedRequest_failsWithDefaultError()
    {
        QCoro::waitFor(TokenManager::writeToken({"t"}));
        QVERIFY(QCoro::waitFor(TokenManager::clearToken()));

        QVERIFY(m_store->values.isEmpty());
        const auto response = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/my-account/")));
        QCOMPARE(response.errorType, std::optional(APIErrors::defaultError));
    }

    void refreshToken_success_returnsNewTokenWithoutStoringIt()
    {
        m_store->values.insert(storedKey, R"({"token":"old"})");
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"old"}));
        m_server.setReply("POST", "/api-token-refresh/", TestHttpServer::json(200, "OK", R"({"token":"new"})"));

        const auto response = QCoro::waitFor(TokenManager::refreshToken({"old"}));

        QCOMPARE(response.data->token, QStringLiteral("new"));
        const auto &request = m_server.requests().first();
        QCOMPARE(request.header("Authorization"), QByteArray("JWT old"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{"token", "old"}}));
        QCOMPARE(m_store->values.value(storedKey), QStringLiteral(R"({"token":"old"})"));
    }

    void refreshToken_failure_clearsStoreAndLocator_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("rejected") << false;
        QTest::newRow("offline") << true;
    }

    void refreshToken_failure_clearsStoreAndLocator()
    {
        QFETCH(bool, offline);
        m_store->values.insert(storedKey, R"({"token":"old"})");
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"old"}));
        m_server.setReply("POST", "/api-token-refresh/",
                          TestHttpServer::json(401, "Unauthorized", R"({"detail":"Signature has expired."})"));
        if (offline)
            m_server.pause();

        const auto response = QCoro::waitFor(TokenManager::refreshToken({"old"}));
        m_server.resume();

        QVERIFY(response.error);
        QVERIFY(!m_store->values.contains(storedKey));
        QVERIFY(!locator().isRegistered<TokenModel>());
    }

    void tokenFlows_logTheirStepsButNeverTheTokenOrPassword()
    {
        DevLogCapture log;
        m_server.setReply("POST", "/api-token-auth/", TestHttpServer::json(200, "OK", R"({"token":"TOKEN-A"})"));
        m_server.setReply("POST", "/api-token-refresh/", TestHttpServer::json(200, "OK", R"({"token":"TOKEN-B"})"));

        const auto signedIn = QCoro::waitFor(TokenManager::generateNewToken("ada@example.com", "PASSWORD-1"));
        QCoro::waitFor(TokenManager::writeToken(*signedIn.data));
        QCoro::waitFor(TokenManager::refreshToken(*signedIn.data));

        QVERIFY(log.contains("start generating new token"));
        QVERIFY(log.contains("start refreshing token = "));
        for (const char *secret : {"TOKEN-A", "TOKEN-B", "PASSWORD-1"})
            QVERIFY2(!log.contains(QString::fromUtf8(secret)), secret);
    }
};

QTEST_GUILESS_MAIN(TestTokenManager)
#include "tst_token_manager.moc"
