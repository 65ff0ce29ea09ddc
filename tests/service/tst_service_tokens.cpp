// Token expiry and refresh, against a service whose tokens live three seconds.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/api_request.h"
#include "local_service.h"
#include "user/token_manager.h"

#include <QTest>

// Signs in a newly registered user and follows the token through use, refresh and expiry, then
// tries a forged one. Requests carry whichever TokenModel was last registered in the locator, so
// each test registers its own before asking for the account. initTestCase must point the
// environment at this service before the first request.
class TestServiceTokens : public QObject {
    Q_OBJECT

private:
    // Without the demo data there is no user to sign in, which is why initTestCase registers one.
    LocalService m_service{{"--no-demo", "--token-lifetime", "3"}};

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        setupLocator();
        const QJsonObject sam{{"username", "sam"}, {"email", "sam@example.com"}, {"password", "sam's password"}};
        const auto registered = QCoro::waitFor(APIRequest::post("api/v1/register/", sam, false));
        QVERIFY(!registered.error);
    }

    void validToken_isRefreshed_expiredOneIsRefused()
    {
        const auto signedIn = QCoro::waitFor(TokenManager::generateNewToken("sam@example.com", "sam's password"));
        QVERIFY(!signedIn.error);
        locator().registerSingleton(std::make_shared<TokenModel>(*signedIn.data));
        QVERIFY(!QCoro::waitFor(APIRequest::get("api/v1/my-account/")).error);

        // Kept for the second refresh below. The refreshed token is never registered, so the
        // account requests go on using the old one.
        const QJsonObject oldToken{{"token", signedIn.data->token}};
        const auto refreshed = QCoro::waitFor(APIRequest::post("api-token-refresh/", oldToken));
        QVERIFY(!refreshed.error);
        QVERIFY(!refreshed.data->toObject().value("token").toString().isEmpty());

        // One and a half seconds past the three-second lifetime.
        QTest::qWait(4500);
        const auto expired = QCoro::waitFor(APIRequest::get("api/v1/my-account/"));
        QCOMPARE(expired.detail, QStringLiteral("Signature has expired."));
        // An expired token must not buy a new one, or a lifetime would limit nothing.
        const auto refusedRefresh = QCoro::waitFor(APIRequest::post("api-token-refresh/", oldToken));
        QVERIFY(refusedRefresh.error);
    }

    void forgedToken_isRefused()
    {
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"eyJhbGciOiJub25lIn0.e30.forged"}));
        // The detail tells a bad signature from an expired one.
        QCOMPARE(QCoro::waitFor(APIRequest::get("api/v1/my-account/")).detail,
                 QStringLiteral("Error decoding signature."));
    }
};

QTEST_GUILESS_MAIN(TestServiceTokens)
#include "tst_service_tokens.moc"
