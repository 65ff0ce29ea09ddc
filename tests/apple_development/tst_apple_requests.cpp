// The bytes the developer-account and application calls put on the wire, seen by
// a test server on 127.0.0.1.

#include "app/setup_locator.h"
#include "apple_development/apple_services.h"
#include "apple_development/application_services.h"
#include "commons/locator.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray target(const QByteArray &path)
{
    return "/service/" + path;
}

// The parts of a multipart body in order: each part's headers and content.
QList<QPair<QByteArray, QByteArray>> partsOf(const TestHttpServer::Request &request)
{
    const QByteArray type = request.header("Content-Type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace("\"", "");
    QList<QPair<QByteArray, QByteArray>> parts;
    qsizetype from = request.body.indexOf(boundary);
    while (from >= 0) {
        const qsizetype start = from + boundary.size() + 2; // past the boundary's line end
        const qsizetype next = request.body.indexOf("\r\n" + boundary, start);
        if (next < 0)
            break;
        const QByteArray part = request.body.mid(start, next - start);
        const qsizetype split = part.indexOf("\r\n\r\n");
        parts.append({part.left(split), part.mid(split + 4)});
        from = next + 2;
    }
    return parts;
}

} // namespace

class TestAppleRequests : public QObject {
    Q_OBJECT

private:
    TestHttpServer m_server;

private slots:
    void initTestCase()
    {
        qputenv("TARNIX_API_URL", m_server.address().toUtf8() + "/service");
        setupLocator();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"header.payload.signature"}));
    }

    void init() { m_server.clearRequests(); }

    void developerAccountAdd_sendsTheFieldsInOrder_thenTheKeyFileFromDisk()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("AuthKey_K9L8M7N6P5.p8");
        const QByteArray key = "-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBHkwdwIBAQQg\n"
                               "-----END PRIVATE KEY-----\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(key);
        file.close();
        m_server.setReply("POST", target("api/v1/developer-accounts/"),
                          TestHttpServer::json(201, "Created", R"({"key":"k1"})"));

        const auto response = QCoro::waitFor(AppleServices::developerAccountAdd(
            path, "57246542-96fe-1a63-e053-0824d011072a", "K9L8M7N6P5", "Studio \"One\"", "A1B2C3D4E5"));

        QVERIFY(!response.error);
        QCOMPARE(response.data, std::optional(true));
        const auto parts = partsOf(m_server.requests().first());
        QCOMPARE(parts.size(), 6);
        const QList<QByteArray> names{"fields", "name", "apple_id", "api_key_id", "api_issuer_id", "api_private_key"};
        for (qsizetype index = 0; index < names.size(); ++index)
            QVERIFY2(parts.at(index).first.contains("name=\"" + names.at(index) + '"'), parts.at(index).first);
        QCOMPARE(parts.at(0).second, QByteArray("{\"name\":\"Studio \\\"One\\\"\",\"apple_id\":\"A1B2C3D4E5\","
                                                "\"api_key_id\":\"K9L8M7N6P5\","
                                                "\"api_issuer_id\":\"57246542-96fe-1a63-e053-0824d011072a\"}"));
        QCOMPARE(parts.at(1).second, QByteArray("Studio \"One\""));
        QCOMPARE(parts.at(2).second, QByteArray("A1B2C3D4E5"));
        QCOMPARE(parts.at(3).second, QByteArray("K9L8M7N6P5"));
        QCOMPARE(parts.at(4).second, QByteArray("57246542-96fe-1a63-e053-0824d011072a"));
        QVERIFY(parts.at(5).first.contains(R"(filename="AuthKey_K9L8M7N6P5.p8")"));
        QCOMPARE(parts.at(5).second, key);
    }

    void applicationBodies_keepTheirKeyOrder_andSayWhetherAppleCreates_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("create") << true
                                << QByteArray(R"({"name":"Demo","bundle_id":"io.x.demo","account":"k1","apple_create":true})");
        QTest::newRow("import") << false
                                << QByteArray(R"({"name":"Demo","bundle_id":"io.x.demo","account":"k1","apple_create":false})");
    }

    void applicationBodies_keepTheirKeyOrder_andSayWhetherAppleCreates()
    {
        QFETCH(bool, create);
        QFETCH(QByteArray, body);
        m_server.setReply("POST", target("api/v1/applications/"), TestHttpServer::json(201, "Created", "{}"));
        const auto send = create ? &ApplicationServices::createApplication : &ApplicationServices::importApplication;
        const auto response = QCoro::waitFor(send("io.x.demo", "k1", "Demo"));
        QVERIFY(!response.error);
        QCOMPARE(m_server.requests().first().body, body);
    }

    void buildNumber_isANumberOrNone_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::addColumn<std::optional<int>>("number");
        QTest::newRow("number") << QByteArray("11") << false << std::optional(11);
        QTest::newRow("null") << QByteArray("null") << false << std::optional<int>();
        QTest::newRow("text") << QByteArray(R"("11")") << true << std::optional<int>();
        QTest::newRow("fraction") << QByteArray("1.5") << true << std::optional<int>();
    }

    void buildNumber_isANumberOrNone()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        QFETCH(std::optional<int>, number);
        m_server.setReply("GET", target("api/v1/applications/a1/buildnumber"), TestHttpServer::json(200, "OK", body));
        const auto response = QCoro::waitFor(ApplicationServices::getApplicationBuildNumber("a1"));
        QCOMPARE(response.error, error);
        if (!error)
            QCOMPARE(*response.data, number);
    }

    void keys_inPaths_stayOneSegment()
    {
        m_server.setReply("DELETE", target("api/v1/developer-accounts/..%2Fteams%2Fk1/"),
                          TestHttpServer::json(204, "No Content", ""));
        QVERIFY(!QCoro::waitFor(AppleServices::developerAccountDelete("../teams/k1")).error);
        m_server.setReply("DELETE", target("api/v1/applications/a%3F1/"), TestHttpServer::json(204, "No Content", ""));
        QVERIFY(!QCoro::waitFor(ApplicationServices::applicationDelete("a?1")).error);
    }

    void malformedList_failsAsAWhole()
    {
        m_server.setReply("GET", target("api/v1/applications/"),
                          TestHttpServer::json(200, "OK", R"([{"key":"a1","name":"x","apple_name":"x","bundle_id":"b"},)"
                                                          R"({"key":"a2"}])"));
        const auto response = QCoro::waitFor(ApplicationServices::getApplicationList());
        QVERIFY(response.error);
        QCOMPARE(response.errorType, std::optional(APIErrors::formatError));
    }
};

QTEST_GUILESS_MAIN(TestAppleRequests)
#include "tst_apple_requests.moc"
