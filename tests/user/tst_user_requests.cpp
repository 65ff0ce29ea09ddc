// The bytes the account calls put on the wire, seen by a test server on 127.0.0.1.

#include "commons/locator.h"
#include "fake_platform.h"
#include "test_http_server.h"
#include "user/user_service.h"

#include <QTest>

class TestUserRequests : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + "/service");
        m_server.setReply("POST", "/service/api/v1/register/", TestHttpServer::json(201, "Created", "{}"));
        m_server.setReply("POST", "/service/api-token-auth/", TestHttpServer::json(200, "OK", R"({"token":"t"})"));
    }

    void init()
    {
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_server.clearRequests();
    }

    void registration_sendsEmailUsernamePassword_inThatOrder_thenSignsIn()
    {
        const auto response =
            QCoro::waitFor(UserService::registerAccount("ada@example.com", "pa\"ss wörd", " Ada Lovelace"));

        QVERIFY(!response.error);
        QCOMPARE(m_server.requests().size(), 2);
        const auto &registration = m_server.requests().at(0);
        QCOMPARE(registration.target, QByteArray("/service/api/v1/register/"));
        QVERIFY(registration.header("Authorization").isEmpty());
        QCOMPARE(registration.body, QByteArray(R"({"email":"ada@example.com","username":" Ada Lovelace",)"
                                               "\"password\":\"pa\\\"ss w\xc3\xb6rd\"}"));
        const auto &signIn = m_server.requests().at(1);
        QCOMPARE(signIn.target, QByteArray("/service/api-token-auth/"));
        QCOMPARE(signIn.body, QByteArray(R"({"email":"ada@example.com","password":"pa\"ss w)"
                                         "\xc3\xb6rd\"}"));
    }
};

QTEST_GUILESS_MAIN(TestUserRequests)
#include "tst_user_requests.moc"
