// Personal API keys as credentials of the local service, next to the token,
// over real HTTP on loopback.

#include "app/setup_locator.h"
#include "commons/http/api_request.h"
#include "commons/http/network_access.h"
#include "commons/locator.h"
#include "local_service.h"
#include "project_changes.h"
#include "user/token_manager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString demoEmail = QStringLiteral("demo@tarnix.local");
const QString demoPassword = QStringLiteral("tarnix-demo");
const QByteArray boundary = "keyTestBoundary";

struct Answer {
    int status = 0;
    QJsonObject body;
};

enum class Credential { key, token, deletedKey, unknownKey, keyOfKnownPrefix, emptyKey, keyAsToken };

// A build start as a command line would send it: the archive and the text fields.
QByteArray buildStartBody(const QByteArray &archive)
{
    QByteArray body;
    const QList<QPair<QByteArray, QByteArray>> fields{
        {"build_type", "configuration"}, {"mode", "release"}, {"flutter_version", "3.24.5"}};
    for (const auto &[name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"source\"; filename=\".app.zip\"\r\n"
              "Content-Type: application/zip\r\n\r\n"
            + archive + "\r\n--" + boundary + "--\r\n";
    return body;
}

} // namespace

class TestServiceApiKeys : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--speed", "5"}};
    QString m_token;
    QString m_key;
    QString m_deletedKey;
    QByteArray m_archive;

    Answer send(const QByteArray &verb, const QString &path, const QByteArray &authorization,
                const QByteArray &body = {}, const QByteArray &contentType = {})
    {
        QNetworkRequest request(QUrl(m_service.address() + u'/' + path));
        request.setRawHeader("Authorization", authorization);
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        const std::unique_ptr<QNetworkReply> reply(networkAccess().sendCustomRequest(request, verb, body));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    QString createKey()
    {
        const auto created = QCoro::waitFor(APIRequest::post("api/v1/apikeys/new"));
        return created.error ? QString() : created.data->toObject().value(u"key").toString();
    }

    QByteArray authorization(Credential credential) const
    {
        switch (credential) {
        case Credential::key:
            return "Api-Key " + m_key.toLatin1();
        case Credential::token:
            return "JWT " + m_token.toLatin1();
        case Credential::deletedKey:
            return "Api-Key " + m_deletedKey.toLatin1();
        case Credential::unknownKey:
            return "Api-Key " + QByteArray(40, 'a');
        case Credential::keyOfKnownPrefix: {
            QByteArray forged = m_key.toLatin1();
            forged.back() = forged.back() == '0' ? '1' : '0';
            return "Api-Key " + forged;
        }
        case Credential::emptyKey:
            return "Api-Key ";
        case Credential::keyAsToken:
            return "JWT " + m_key.toLatin1();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        setupLocator();
        const auto signedIn = QCoro::waitFor(TokenManager::generateNewToken(demoEmail, demoPassword));
        QVERIFY(!signedIn.error);
        m_token = signedIn.data->token;
        locator().registerSingleton(std::make_shared<TokenModel>(*signedIn.data));

        m_key = createKey();
        m_deletedKey = createKey();
        QCOMPARE(m_key.size(), 40);
        QCOMPARE(m_deletedKey.size(), 40);
        QVERIFY(!QCoro::waitFor(APIRequest::deleteRequest("api/v1/apikeys/" + m_deletedKey.left(8))).error);

        QTemporaryDir folder;
        const QString archive = folder.filePath(".app.zip");
        QVERIFY(writeZip(archive, {{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"}}));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_archive = file.readAll();
    }

    void credential_onEndpoint_isAcceptedOrRefused_data()
    {
        QTest::addColumn<Credential>("credential");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");

        struct Endpoint {
            const char *name;
            QByteArray verb;
            QString path;
            bool multipart;
            int status;
        };
        const QList<Endpoint> endpoints{
            {"account", "GET", "api/v1/my-account/", false, 200},
            {"builds", "GET", "api/v1/builds/?all=true", false, 200},
            {"api keys", "GET", "api/v1/apikeys/", false, 200},
            {"team creation", "POST", "api/v1/teams/", false, 201},
            {"build start", "POST", "api/v1/builds/", true, 201},
        };
        const QList<std::tuple<const char *, Credential, QString>> credentials{
            {"key", Credential::key, {}},
            {"token", Credential::token, {}},
            {"deleted key", Credential::deletedKey, "Invalid API key."},
            {"unknown key", Credential::unknownKey, "Invalid API key."},
            {"key of a known prefix", Credential::keyOfKnownPrefix, "Invalid API key."},
            {"empty key", Credential::emptyKey, "Invalid Authorization header."},
            {"key sent as a token", Credential::keyAsToken, "Error decoding signature."},
        };
        for (const Endpoint &endpoint : endpoints) {
            for (const auto &[credentialName, credential, detail] : credentials) {
                QTest::addRow("%s, %s", credentialName, endpoint.name)
                    << credential << endpoint.verb << endpoint.path << endpoint.multipart
                    << (detail.isEmpty() ? endpoint.status : 401) << detail;
            }
        }
    }

    void credential_onEndpoint_isAcceptedOrRefused()
    {
        QFETCH(Credential, credential);
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(bool, multipart);
        QFETCH(int, status);
        QFETCH(QString, detail);

        const Answer answer =
            multipart ? send(verb, path, authorization(credential), buildStartBody(m_archive),
                             "multipart/form-data; boundary=" + boundary)
                      : send(verb, path, authorization(credential), R"({"name": "Keyed team"})", "application/json");
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.value(u"detail").toString(), detail);
    }

    void key_actsAsItsOwner()
    {
        QCOMPARE(send("GET", "api/v1/my-account/", authorization(Credential::key)).body.value(u"username"),
                 QJsonValue("demo"));

        const auto member =
            QCoro::waitFor(TokenManager::generateNewToken(LocalService::memberEmail, LocalService::memberPassword));
        QVERIFY(!member.error);
        locator().registerSingleton(std::make_shared<TokenModel>(*member.data));
        const QString memberKey = createKey();
        QCOMPARE(memberKey.size(), 40);
        const Answer account = send("GET", "api/v1/my-account/", "Api-Key " + memberKey.toLatin1());
        QCOMPARE(account.status, 200);
        QCOMPARE(account.body.value(u"email").toString(), LocalService::memberEmail);

        // A key deletes only its owner's keys.
        const Answer foreign = send("DELETE", "api/v1/apikeys/" + m_key.left(8), "Api-Key " + memberKey.toLatin1());
        QCOMPARE(foreign.status, 404);
        QCOMPARE(send("GET", "api/v1/my-account/", authorization(Credential::key)).status, 200);
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{m_token}));
    }

    void cleanupTestCase()
    {
        QVERIFY(m_service.stop());
        const QByteArray output = m_service.output();
        QFile state(QDir(m_service.dataFolder()).filePath("state.json"));
        QVERIFY(state.open(QIODevice::ReadOnly));
        const QByteArray stored = state.readAll();
        for (const QString &secret : {m_key, m_deletedKey, m_token}) {
            QVERIFY2(!output.contains(secret.toLatin1()), qPrintable(secret.left(8)));
            QVERIFY2(!stored.contains(secret.toLatin1()), qPrintable(secret.left(8)));
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceApiKeys)
#include "tst_service_api_keys.moc"
