// Sign-ins that obtain a token but cannot read the account.

#include "commons/locator.h"
#include "fake_platform.h"
#include "test_http_server.h"
#include "user/token_manager.h"
#include "user/user_provider.h"
#include "user/view_models/login_view_model.h"
#include "user/view_models/register_view_model.h"

#include <QTest>

class TestSignInFailures : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8());
        m_server.setReply("POST", "/api-token-auth/", TestHttpServer::json(200, "OK", R"({"token":"t"})"));
        m_server.setReply("POST", "/api/v1/register/", TestHttpServer::json(201, "Created", "{}"));
        m_server.setReply("GET", "/api/v1/my-account/", TestHttpServer::json(500, "Internal Server Error", "{}"));
    }

    void init()
    {
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
    }

    void login_accountUnreadable_saysSo_andKeepsTheToken()
    {
        UserProvider users;
        LoginViewModel login(users);
        login.email = "ada@example.com";
        login.password = "pw";
        QCoro::waitFor(login.onLogin([] { QFAIL("went home"); }));
        QCOMPARE(login.credentialsErrors()->nonFieldErrors, QStringLiteral("User information could not be retrieved"));
        QVERIFY(m_platform->secrets->values.contains(TokenManager::storageKey));
    }

    void registration_accountUnreadable_saysSo()
    {
        UserProvider users;
        RegisterViewModel form(users);
        form.username = "ada";
        form.email = "ada@example.com";
        form.password = form.passwordConfirmation = "pw";
        QCoro::waitFor(form.onRegister([] { QFAIL("went on"); }));
        QCOMPARE(form.credentialsErrors()->nonFieldErrors,
                 QStringLiteral("The registration failed. Please try again later."));
    }

    void transportFailure_showsNothing_butFreesTheButton()
    {
        UserProvider users;
        LoginViewModel login(users);
        login.email = "ada@example.com";
        login.password = "pw";
        m_server.pause();
        QCoro::waitFor(login.onLogin([] { QFAIL("went home"); }));
        m_server.resume();
        QVERIFY(!login.loading());
        QVERIFY(!login.credentialsErrors()->email && !login.credentialsErrors()->nonFieldErrors);
    }
};

QTEST_GUILESS_MAIN(TestSignInFailures)
#include "tst_sign_in_failures.moc"
