// Personal API keys as credentials of the local service, next to the token,
// over real HTTP on loopback.

#include "app/setup_locator.h"
#include "commons/http/api_request.h"
#include "commons/http/network_access.h"
#include "commons/locator.h"
#include "local_service.h"
#include "service_client.h"
#include "user/token_manager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Sends requests to a running service with valid, deleted, forged and malformed credentials, and
// checks the status and detail that come back. initTestCase signs in the demo user and leaves a
// token, a live key and a deleted key in members that the later tests share; authorization() turns
// them into headers and send() carries those. Calls through APIRequest act as the TokenModel
// registered in the locator, so a test that swaps it has to put the demo user's back.
// cleanupTestCase stops the service, then searches its output and saved state for the secrets.
const QString demoEmail = QStringLiteral("demo@tarnix.local");
const QString demoPassword = QStringLiteral("tarnix-demo");

enum class Credential { key, token, deletedKey, unknownKey, keyOfKnownPrefix, emptyKey, keyAsToken };

} // namespace

class TestServiceApiKeys : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--speed", "5"}};
    QString m_token;
    QString m_key;
    // Created and then deleted in initTestCase: a key that was once valid, unlike the made-up one
    // of unknownKey.
    QString m_deletedKey;
    // Body and content type belong together, as the content type of a multipart body names the
    // boundary used inside it.
    BuildStart m_buildStart;

    // Goes around APIRequest so that a test can set the Authorization header itself. The path has
    // no leading slash; it is added here.
    ServiceAnswer send(const QByteArray &verb, const QString &path, const QByteArray &authorization,
                       const QByteArray &body = {}, const QByteArray &contentType = {})
    {
        return sendToService(m_service.address() + u'/' + path, verb, authorization, body, contentType);
    }

    // The key belongs to the user whose TokenModel is registered at the time of the call. A failed
    // request gives an empty string, which callers catch by checking for a size of 40.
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
            // As long as a real key, so that a wrong length cannot be the reason for the refusal.
            return "Api-Key " + QByteArray(40, 'a');
        case Credential::keyOfKnownPrefix: {
            QByteArray forged = m_key.toLatin1();
            // Changes the last character whatever it is: '0' becomes '1', and anything else
            // becomes '0'. The first eight characters, by which keys are looked up for deletion,
            // stay those of a live key, so the service has to compare the rest too. The size check
            // in initTestCase ensures that there is a last character.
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
        // Has to come before the first APIRequest, whose paths name no host.
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        setupLocator();
        const auto signedIn = QCoro::waitFor(TokenManager::generateNewToken(demoEmail, demoPassword));
        QVERIFY(!signedIn.error);
        m_token = signedIn.data->token;
        // From here on APIRequest calls are made as the demo user, which both createKey() calls
        // below depend on.
        locator().registerSingleton(std::make_shared<TokenModel>(*signedIn.data));

        m_key = createKey();
        m_deletedKey = createKey();
        QCOMPARE(m_key.size(), 40);
        QCOMPARE(m_deletedKey.size(), 40);
        // A key is deleted by its first eight characters, not by the whole secret.
        QVERIFY(!QCoro::waitFor(APIRequest::deleteRequest("api/v1/apikeys/" + m_deletedKey.left(8))).error);

        m_buildStart = configurationBuildStart();
        QVERIFY(!m_buildStart.body.isEmpty());
    }

    void credential_onEndpoint_isAcceptedOrRefused_data()
    {
        QTest::addColumn<Credential>("credential");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");

        // Status and detail are those expected for an accepted credential; refusals are described
        // once, in the credentials list.
        struct Endpoint {
            const char *name;
            QByteArray verb;
            QString path;
            bool multipart;
            int status;
            QString detail = {};
            // A valid key gets 403: a key that could mint keys would outlive its own deletion.
            bool sessionOnly = false;
        };
        const QList<Endpoint> endpoints{
            {"account", "GET", "api/v1/my-account/", false, 200},
            {"builds", "GET", "api/v1/builds/?all=true", false, 200},
            {"team creation", "POST", "api/v1/teams/", false, 201},
            {"build start", "POST", "api/v1/builds/", true, 201},
            {"api keys", "GET", "api/v1/apikeys/", false, 200, {}, true},
            {"api key creation", "POST", "api/v1/apikeys/new", false, 201, {}, true},
            {"api key deletion", "DELETE", "api/v1/apikeys/00000000", false, 404, "Not found.", true},
        };
        const QString sessionOnly = QStringLiteral("API keys can be managed only when signed in, not with an API key.");
        // An empty refusal marks a credential that the service accepts. Any other text is the
        // detail expected with a 401, whatever the endpoint.
        const QList<std::tuple<const char *, Credential, QString>> credentials{
            {"key", Credential::key, {}},
            {"token", Credential::token, {}},
            {"deleted key", Credential::deletedKey, "Invalid API key."},
            {"unknown key", Credential::unknownKey, "Invalid API key."},
            {"key of a known prefix", Credential::keyOfKnownPrefix, "Invalid API key."},
            {"empty key", Credential::emptyKey, "Invalid Authorization header."},
            {"key sent as a token", Credential::keyAsToken, "Error decoding signature."},
        };
        // Crosses 7 endpoints with 7 credentials into 49 rows. For example, "deleted key, builds"
        // expects 401 with "Invalid API key.", while "token, api key deletion" expects the
        // endpoint's own 404 with "Not found.", which shows that the token got past the credential
        // check.
        for (const Endpoint &endpoint : endpoints) {
            for (const auto &[credentialName, credential, refusal] : credentials) {
                int status = refusal.isEmpty() ? endpoint.status : 401;
                QString detail = refusal.isEmpty() ? endpoint.detail : refusal;
                // Touches the valid key alone: a deleted or forged key on these endpoints still
                // expects 401, since it is refused before the question of what a key may do.
                if (endpoint.sessionOnly && credential == Credential::key) {
                    status = 403;
                    detail = sessionOnly;
                }
                QTest::addRow("%s, %s", credentialName, endpoint.name)
                    << credential << endpoint.verb << endpoint.path << endpoint.multipart << status << detail;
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

        // One JSON body serves all rows that are not multipart, GET and DELETE included; team
        // creation is the one that needs the name.
        const ServiceAnswer answer =
            multipart ? send(verb, path, authorization(credential), m_buildStart.body, m_buildStart.contentType)
                      : send(verb, path, authorization(credential), R"({"name": "Keyed team"})", "application/json");
        QCOMPARE(answer.status, status);
        // An answer without a detail reads as an empty string, which matches the empty detail of
        // the accepted rows.
        QCOMPARE(answer.object().value(u"detail").toString(), detail);
    }

    void key_actsAsItsOwner()
    {
        QCOMPARE(send("GET", "api/v1/my-account/", authorization(Credential::key)).object().value(u"username"),
                 QJsonValue("demo"));

        const auto member =
            QCoro::waitFor(TokenManager::generateNewToken(LocalService::memberEmail, LocalService::memberPassword));
        QVERIFY(!member.error);
        // Replaces the demo user's token, so that createKey() below makes a key owned by the team
        // member.
        locator().registerSingleton(std::make_shared<TokenModel>(*member.data));
        const QString memberKey = createKey();
        QCOMPARE(memberKey.size(), 40);
        const ServiceAnswer account = send("GET", "api/v1/my-account/", "Api-Key " + memberKey.toLatin1());
        QCOMPARE(account.status, 200);
        QCOMPARE(account.object().value(u"email").toString(), LocalService::memberEmail);

        // A user deletes only their own keys.
        const ServiceAnswer foreign =
            send("DELETE", "api/v1/apikeys/" + m_key.left(8), "JWT " + member.data->token.toLatin1());
        QCOMPARE(foreign.status, 404);
        // The 404 alone does not prove that the key survived; using it once more does.
        QCOMPARE(send("GET", "api/v1/my-account/", authorization(Credential::key)).status, 200);
        // Puts the demo user back. The stream test creates a key through the locator's token and
        // deletes it with m_token, so both must belong to the same user.
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{m_token}));
    }

    void openStream_endsWhenItsCredentialGoes_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("key deleted") << true;
        QTest::newRow("token expired") << false;
    }

    void openStream_endsWhenItsCredentialGoes()
    {
        QFETCH(bool, byKey);
        // A service of its own for the expiry row, because tokens living three seconds would break
        // the other tests on the shared one. It is declared before the stream, so the reply is
        // destroyed before the service stops.
        std::optional<LocalService> shortLived;
        QString address = m_service.address();
        QString key;
        QByteArray authorization;
        if (byKey) {
            key = createKey();
            authorization = "Api-Key " + key.toLatin1();
        } else {
            shortLived.emplace(QStringList{"--token-lifetime", "3"});
            address = shortLived->address();
            authorization = signedInAs(address, demoEmail, demoPassword);
        }
        // A finished build: its stream sends keep-alives and never ends by itself.
        const QJsonArray builds = sendToService(address + "/api/v1/builds/", "GET", authorization).array();
        QVERIFY(!builds.isEmpty());
        QNetworkRequest request(
            QUrl(address + "/events/builds/" + builds.first().toObject().value(u"key").toString() + "/logs"));
        request.setRawHeader("Authorization", authorization);
        const std::unique_ptr<QNetworkReply> stream(networkAccess().get(request));
        // The first bytes prove that the stream was open and accepted before its credential goes;
        // otherwise a refused request, which also finishes, could pass for a stream that was
        // ended.
        QVERIFY(QTest::qWaitFor([&] { return stream->bytesAvailable() > 0; }, 10000));
        QCOMPARE(stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

        // Deleting needs the token, as a key may not manage keys. The other row does nothing here
        // and lets its token run out.
        if (byKey)
            QCOMPARE(send("DELETE", "api/v1/apikeys/" + key.left(8), "JWT " + m_token.toLatin1()).status, 204);
        // Ten seconds leave ample room for the three-second token lifetime.
        QVERIFY(QTest::qWaitFor([&] { return stream->isFinished(); }, 10000));
    }

    void cleanupTestCase()
    {
        // Stopped first, so that the output and the state file are complete when they are
        // searched.
        QVERIFY(m_service.stop());
        const QByteArray output = m_service.output();
        QFile state(QDir(m_service.dataFolder()).filePath("state.json"));
        QVERIFY(state.open(QIODevice::ReadOnly));
        const QByteArray stored = state.readAll();
        for (const QString &secret : {m_key, m_deletedKey, m_token}) {
            // On failure just the first eight characters are printed, which keeps the whole secret
            // out of the test log.
            QVERIFY2(!output.contains(secret.toLatin1()), qPrintable(secret.left(8)));
            QVERIFY2(!stored.contains(secret.toLatin1()), qPrintable(secret.left(8)));
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceApiKeys)
#include "tst_service_api_keys.moc"
