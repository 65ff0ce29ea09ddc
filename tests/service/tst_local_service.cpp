// The local service's contract, over real HTTP on loopback, through the client's
// own request layer.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/api_request.h"
#include "commons/http/network_access.h"
#include "local_service.h"
#include "private_file.h"
#include "project_changes.h"
#include "system_traits.h"
#include "user/token_manager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString demoEmail = QStringLiteral("demo@tarnix.local");
const QString demoPassword = QStringLiteral("tarnix-demo");

template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

mode_t permissionsOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 0777;
}

void useToken(const QString &token)
{
    locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{token}));
}

QString signIn(const QString &email, const QString &password)
{
    const auto response = wait(TokenManager::generateNewToken(email, password));
    if (response.error)
        return {};
    useToken(response.data->token);
    return response.data->token;
}

// A server-sent-event subscription, collecting (name, data) pairs.
class EventStream : public QObject {
public:
    EventStream(const QString &address, const QString &buildKey)
    {
        QNetworkRequest request(QUrl(address + QStringLiteral("/events/builds/%1/logs").arg(buildKey)));
        request.setRawHeader("accept", "text/event-stream");
        request.setRawHeader("Authorization", "JWT " + locator().get<TokenModel>().token.toUtf8());
        m_reply = networkAccess().get(request);
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { parse(m_reply->readAll()); });
    }
    ~EventStream() override
    {
        m_reply->abort();
        m_reply->deleteLater();
    }

    QStringList names;
    QStringList data;

    QStringList statuses() const
    {
        QStringList result;
        for (qsizetype index = 0; index < names.size(); ++index) {
            if (names.at(index) == u"status")
                result.append(data.at(index));
        }
        return result;
    }
    bool waitForStatus(const QString &status, int milliseconds = 15000)
    {
        return QTest::qWaitFor([&] { return statuses().contains(status); }, milliseconds);
    }

private:
    void parse(const QByteArray &bytes)
    {
        m_buffer += bytes;
        qsizetype end;
        while ((end = m_buffer.indexOf("\n\n")) >= 0) {
            QString name;
            QString text;
            for (const QByteArray &line : m_buffer.left(end).split('\n')) {
                if (line.startsWith("event: "))
                    name = QString::fromUtf8(line.mid(7));
                else if (line.startsWith("data: "))
                    text = QString::fromUtf8(line.mid(6));
            }
            m_buffer.remove(0, end + 2);
            if (!name.isEmpty()) {
                names.append(name);
                data.append(text);
            }
        }
    }

    QNetworkReply *m_reply;
    QByteArray m_buffer;
};

} // namespace

class TestLocalService : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--speed", "5"}};
    QTemporaryDir m_project;
    QString m_archive;
    QStringList m_secretsSeen;

    QJsonArray list(const QString &path) { return wait(APIRequest::get(path)).data->toArray(); }

    QString firstKey(const QString &path, const QString &member, const QString &value)
    {
        for (const QJsonValue &record : list(path)) {
            if (record.toObject().value(member).toString() == value)
                return record.toObject().value(u"key").toString();
        }
        return {};
    }

    APIResponse<QJsonValue> startBuild(const QString &type, const QString &application, const QString &archive)
    {
        MultipartFields fields{{"build_type", type}, {"mode", "release"}, {"flutter_version", "3.24.5"}};
        if (!application.isEmpty())
            fields.append({"application", application});
        return wait(APIRequest::multiPartRequest(QStringLiteral("api/v1/builds/"), {{"source", archive}}, fields));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        setupLocator();
        m_secretsSeen.append(signIn(demoEmail, demoPassword));
        QVERIFY(!m_secretsSeen.first().isEmpty());

        const QList<QPair<QString, QByteArray>> files{{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"},
                                                      {"lib/main.dart", "void main() {}\n"}};
        for (const auto &[name, content] : files) {
            QDir(m_project.path()).mkpath(QFileInfo(name).path());
            QFile file(QDir(m_project.path()).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        m_archive = QDir(m_project.path()).filePath(".app.zip");
        QVERIFY(writeZip(m_archive, files));
    }

    void init() { useToken(m_secretsSeen.first()); }

    void successShapes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isArray");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("account") << "api/v1/my-account/" << false << QStringList{"username", "email", "type"};
        QTest::newRow("builds") << "api/v1/builds/?all=true" << true
                                << QStringList{"key", "name", "build_type", "creator", "status", "status_code"};
        QTest::newRow("flutter versions") << "api/v1/flutter-versions/" << false << QStringList{"stable", "beta"};
        QTest::newRow("questions") << "api/v1/onboarding-questions/" << true << QStringList{"question", "answers"};
        QTest::newRow("developer accounts")
            << "api/v1/developer-accounts/" << true
            << QStringList{"key", "name", "apple_id", "api_key_id", "manager", "applications"};
        QTest::newRow("applications") << "api/v1/applications/" << true
                                      << QStringList{"key", "name", "apple_name", "bundle_id", "account"};
        QTest::newRow("teams") << "api/v1/teams/" << true
                               << QStringList{"key",     "name",         "manager",
                                              "members", "applications", "apple_developer_accounts"};
    }

    void successShapes()
    {
        QFETCH(QString, path);
        QFETCH(bool, isArray);
        QFETCH(QStringList, members);
        const auto response = wait(APIRequest::get(path));
        QVERIFY(!response.error);
        QCOMPARE(response.data->isArray(), isArray);
        const QJsonObject record = isArray ? response.data->toArray().first().toObject() : response.data->toObject();
        for (const QString &member : members)
            QVERIFY2(record.contains(member), qPrintable(member));
    }

    void failureShapes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("errorKey");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown path") << QByteArray("GET") << "api/v1/nothing/" << QJsonObject() << "detail"
                                      << "Not found.";
        QTest::newRow("unknown build") << QByteArray("GET") << "api/v1/builds/zzzzzzzz/" << QJsonObject() << "detail"
                                       << "Not found.";
        QTest::newRow("missing field") << QByteArray("POST") << "api/v1/teams/" << QJsonObject() << "name"
                                       << "This field is required.";
        QTest::newRow("wrong type") << QByteArray("POST") << "api/v1/teams/" << QJsonObject{{"name", 5}} << "name"
                                    << "Not a valid string.";
        QTest::newRow("too few answers") << QByteArray("POST") << "api/v1/onboarding-answers/"
                                         << QJsonObject{{"answers", QJsonArray{1}}} << "answers"
                                         << "Choose one answer for each question.";
        QTest::newRow("duplicate username")
            << QByteArray("REGISTER") << "api/v1/register/"
            << QJsonObject{{"username", "demo"}, {"email", "x@y.z"}, {"password", "long enough 1"}} << "username"
            << "A user with that username already exists.";
        QTest::newRow("bad email") << QByteArray("REGISTER") << "api/v1/register/"
                                   << QJsonObject{{"username", "new1"},
                                                  {"email", "nope"},
                                                  {"password", "long enough 1"}}
                                   << "email"
                                   << "Enter a valid email address.";
        QTest::newRow("short password") << QByteArray("REGISTER") << "api/v1/register/"
                                        << QJsonObject{{"username", "new2"}, {"email", "n@y.z"}, {"password", "short"}}
                                        << "password"
                                        << "This password is too short. It must contain at least 8 characters.";
        QTest::newRow("wrong credentials")
            << QByteArray("SIGNIN") << "api-token-auth/" << QJsonObject{{"email", demoEmail}, {"password", "wrong"}}
            << "non_field_errors"
            << "Unable to log in with provided credentials.";
        QTest::newRow("foreign account") << QByteArray("POST") << "api/v1/applications/"
                                         << QJsonObject{{"name", "X"},
                                                        {"bundle_id", "io.x.y"},
                                                        {"account", "nope"},
                                                        {"apple_create", true}}
                                         << "account"
                                         << "Invalid pk \"nope\" - object does not exist.";
        QTest::newRow("unknown api key") << QByteArray("DELETE") << "api/v1/apikeys/deadbeef" << QJsonObject()
                                         << "detail"
                                         << "Not found.";
    }

    void failureShapes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, errorKey);
        QFETCH(QString, message);
        APIResponse<QJsonValue> response;
        if (method == "GET")
            response = wait(APIRequest::get(path));
        else if (method == "DELETE")
            response = wait(APIRequest::deleteRequest(path));
        else
            response = wait(APIRequest::post(path, body, method == "POST"));
        QVERIFY(response.error);
        QVERIFY(!response.errorType);
        QCOMPARE(response.errors.value(errorKey), message);
    }

    void malformedJson_isRefusedWithDetail()
    {
        QNetworkRequest request(QUrl(m_service.address() + "/api/v1/teams/"));
        request.setRawHeader("Authorization", "JWT " + m_secretsSeen.first().toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = networkAccess().post(request, "{\"name\": ");
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QVERIFY(reply->readAll().startsWith("{\"detail\":\"JSON parse error"));
        reply->deleteLater();
    }

    void registration_signIn_onboarding()
    {
        const QJsonObject account{
            {"username", "newcomer"}, {"email", "newcomer@example.com"}, {"password", "a good password"}};
        const auto registered = wait(APIRequest::post("api/v1/register/", account, false));
        QVERIFY(!registered.error);
        QCOMPARE(registered.data->toObject().value("username").toString(), QStringLiteral("newcomer"));
        m_secretsSeen.append(signIn("newcomer@example.com", "a good password"));
        QVERIFY(!m_secretsSeen.last().isEmpty());

        QJsonArray answers;
        for (const QJsonValue &question : list("api/v1/onboarding-questions/"))
            answers.append(question.toObject().value("answers").toArray().last().toObject().value("id"));
        const QJsonObject chosen{{"answers", answers}};
        QVERIFY(!wait(APIRequest::post("api/v1/onboarding-answers/", chosen)).error);
        QCOMPARE(wait(APIRequest::get("api/v1/my-account/")).data->toObject().value("email").toString(),
                 QStringLiteral("newcomer@example.com"));
    }

    void developerAccountsAndApplications()
    {
        QTemporaryDir folder;
        const QString keyPath = folder.filePath("AuthKey_ABCDE12345.p8");
        QFile key(keyPath);
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("-----BEGIN PRIVATE KEY-----\nMIGTAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBHkwdwIBAQQg\n-----END PRIVATE "
                  "KEY-----\n");
        key.close();
        const MultipartFields fields{{"name", "Studio"},
                                     {"apple_id", "ABCDE12345"},
                                     {"api_key_id", "ABCDE12345"},
                                     {"api_issuer_id", "57246542-96fe-1a63-e053-0824d011072a"}};
        const auto added =
            wait(APIRequest::multiPartRequest("api/v1/developer-accounts/", {{"api_private_key", keyPath}}, fields));
        QVERIFY2(!added.error, qPrintable(added.errors.values().join(", ")));
        const QString account = added.data->toObject().value("key").toString();

        const auto notAKey =
            wait(APIRequest::multiPartRequest("api/v1/developer-accounts/", {{"api_private_key", m_archive}}, fields));
        QVERIFY(notAKey.error);
        QVERIFY(notAKey.errors.contains("api_private_key"));
        QVERIFY(notAKey.errors.contains("api_key_id")); // already registered

        const QJsonObject application{
            {"name", "Shop"}, {"bundle_id", "io.example.shop"}, {"account", account}, {"apple_create", false}};
        const auto created = wait(APIRequest::post("api/v1/applications/", application));
        QVERIFY(!created.error);
        QCOMPARE(created.data->toObject().value("account").toObject().value("key").toString(), account);
        const auto duplicate = wait(APIRequest::post("api/v1/applications/", application));
        QCOMPARE(duplicate.errors.value("bundle_id"),
                 QStringLiteral("An application with this bundle ID already exists."));

        const QString applicationKey = created.data->toObject().value("key").toString();
        QCOMPARE(*wait(APIRequest::get("api/v1/applications/" + applicationKey + "/buildnumber")).data,
                 QJsonValue(QJsonValue::Null));
        QVERIFY(!wait(APIRequest::deleteRequest("api/v1/applications/" + applicationKey + "/")).error);
        QVERIFY(!wait(APIRequest::deleteRequest("api/v1/developer-accounts/" + account + "/")).error);
        QVERIFY(firstKey("api/v1/developer-accounts/", "key", account).isEmpty());
    }

    void teams_membersLinksAndManagerRights()
    {
        const auto created = wait(APIRequest::post("api/v1/teams/", {{"name", "Mobile"}, {"members", QJsonArray()}}));
        QVERIFY(!created.error);
        const QString team = created.data->toObject().value("key").toString();
        QCOMPARE(created.data->toObject().value("manager").toObject().value("username").toString(),
                 QStringLiteral("demo"));

        const auto withAlex = wait(APIRequest::post("api/v1/teams/" + team + "/members/alex/"));
        QVERIFY(withAlex.data->toObject().value("members").toArray().contains("alex"));
        QVERIFY(!wait(APIRequest::post("api/v1/teams/" + team + "/members/nobody/")).detail.isEmpty());

        const QString application = firstKey("api/v1/applications/", "bundle_id", "io.tarnix.weather");
        const QString linkPath = "api/v1/applications/" + application + "/teams/" + team + "/";
        const auto linked = wait(APIRequest::post(linkPath));
        QVERIFY(!linked.error);
        QVERIFY(std::any_of(linked.data->toArray().begin(), linked.data->toArray().end(),
                            [&](const QJsonValue &value) { return value.toObject().value("key") == team; }));
        const auto unlinked = wait(APIRequest::deleteRequest(linkPath));
        QVERIFY(std::none_of(unlinked.data->toArray().begin(), unlinked.data->toArray().end(),
                             [&](const QJsonValue &value) { return value.toObject().value("key") == team; }));

        const QJsonObject casey{
            {"username", "casey"}, {"email", "casey@example.com"}, {"password", "casey's password"}};
        QVERIFY(!wait(APIRequest::post("api/v1/register/", casey, false)).error);
        QVERIFY(!wait(APIRequest::post("api/v1/teams/" + team + "/members/casey/")).error);
        m_secretsSeen.append(signIn("casey@example.com", "casey's password"));
        const auto refused = wait(APIRequest::deleteRequest("api/v1/teams/" + team + "/"));
        QCOMPARE(refused.detail, QStringLiteral("Only the team's manager can change it."));
        useToken(m_secretsSeen.first());
        QVERIFY(!wait(APIRequest::deleteRequest("api/v1/teams/" + team + "/")).error);
    }

    void apiKeys_shownOnceThenListedByPrefix()
    {
        const auto created = wait(APIRequest::post("api/v1/apikeys/new"));
        const QString key = created.data->toObject().value("key").toString();
        QCOMPARE(key.size(), 40);
        m_secretsSeen.append(key);
        QVERIFY(list("api/v1/apikeys/").contains(key.left(8)));
        QVERIFY(!wait(APIRequest::deleteRequest("api/v1/apikeys/" + key.left(8))).error);
        QVERIFY(!list("api/v1/apikeys/").contains(key.left(8)));
    }

    void configurationBuild_followsItsStatusPath_andLeavesResultAndPatch()
    {
        const auto started = startBuild("configuration", {}, m_archive);
        QVERIFY2(!started.error, qPrintable(started.errors.values().join(", ")));
        const QString key = started.data->toObject().value("key").toString();
        QCOMPARE(started.data->toObject().value("status_code").toString(), QStringLiteral("created"));
        EventStream events(m_service.address(), key);
        QVERIFY(events.waitForStatus("config"));
        // A stream sees what happens after it opens: the end of the path, in order.
        const QStringList path{"waiting_instance", "in_progress", "config"};
        const QStringList seen = events.statuses();
        QVERIFY2(seen.size() >= 2 && path.mid(path.size() - seen.size()) == seen, qPrintable(seen.join(", ")));
        QVERIFY(events.names.contains("substatus"));
        QVERIFY(std::all_of(events.data.begin(), events.data.end(),
                            [&](const QString &data) { return !data.contains(u'\n'); }));
        // Log data are JSON string literals, several lines joined by escaped line breaks.
        QVERIFY(events.data.contains(QStringLiteral(R"("Got dependencies!\nRunning pod install...")")));

        const auto connection = wait(APIRequest::get("api/v1/builds/" + key + "/connect"));
        QCOMPARE(connection.data->toObject().value("host_ip").toString(), QStringLiteral("127.0.0.1"));
        for (const char *member : {"key", "name", "remote_desktop_status", "rustdesk_id", "rustdesk_password",
                                   "remote_desktop_port", "ssh_port", "password", "stop_time"})
            QVERIFY2(connection.data->toObject().contains(member), member);

        const auto stopped = wait(APIRequest::post("api/v1/builds/" + key + "/stop/"));
        QCOMPARE(stopped.data->toObject().value("status_code").toString(), QStringLiteral("stopped"));
        QVERIFY(events.waitForStatus("stopped"));
        QCOMPARE(wait(APIRequest::post("api/v1/builds/" + key + "/stop/")).detail,
                 QStringLiteral("The build is not running."));

        const auto result = wait(APIRequest::getRaw("api/v1/builds/" + key + "/result/"));
        QVERIFY(result.data->body.startsWith("PK\x03\x04"));
        const auto patch = wait(APIRequest::getRaw("api/v1/builds/" + key + "/patch/"));
        QVERIFY(!patch.error);
        QFile patchFile(QDir(m_project.path()).filePath("tarnix.patch"));
        QVERIFY(patchFile.open(QIODevice::WriteOnly));
        patchFile.write(patch.data->body);
        patchFile.close();
        QProcess git;
        git.setWorkingDirectory(m_project.path());
        git.start("git", {"apply", "tarnix.patch"});
        QVERIFY(git.waitForFinished());
        QCOMPARE(git.exitCode(), 0);
        QFile pubspec(QDir(m_project.path()).filePath("pubspec.yaml"));
        QVERIFY(pubspec.open(QIODevice::ReadOnly));
        QVERIFY(pubspec.readAll().contains("configured on a Tarnix machine"));
    }

    void adHocBuild_succeedsWithIpa_andHasNoPatch()
    {
        const QString application = firstKey("api/v1/applications/", "bundle_id", "io.tarnix.demo");
        const auto started = startBuild("ad-hoc", application, m_archive);
        QVERIFY(!started.error);
        const QString key = started.data->toObject().value("key").toString();
        EventStream events(m_service.address(), key);
        QVERIFY(events.waitForStatus("succeeded"));

        const auto build = wait(APIRequest::get("api/v1/builds/" + key + "/"));
        QCOMPARE(build.data->toObject().value("build_type").toString().toLower(), QStringLiteral("ad hoc"));
        QVERIFY(!build.data->toObject().value("finish_time").toString().isEmpty());
        QVERIFY(wait(APIRequest::get("api/v1/builds/" + key + "/ipa/"))
                    .data->toObject()
                    .value("url")
                    .toString()
                    .startsWith("http"));
        QVERIFY(wait(APIRequest::get("api/v1/builds/" + key + "/logs/")).data->toString().contains("Build succeeded."));
        const auto patch = wait(APIRequest::getRaw("api/v1/builds/" + key + "/patch/"));
        QVERIFY(patch.errors.value("non_field_errors").contains("no patch"));
    }

    void buildStart_validatesFields()
    {
        const auto refused = startBuild("ad-hoc", {}, QDir(m_project.path()).filePath("pubspec.yaml"));
        QVERIFY(refused.error);
        QCOMPARE(refused.errors.value("application"), QStringLiteral("This field is required."));
        QCOMPARE(refused.errors.value("source"), QStringLiteral("The submitted file is not a readable zip archive."));
        const auto wrongMode = wait(
            APIRequest::multiPartRequest("api/v1/builds/", {{"source", m_archive}},
                                         {{"build_type", "nightly"}, {"mode", "fast"}, {"flutter_version", "1.0.0"}}));
        for (const char *field : {"build_type", "mode", "flutter_version"})
            QVERIFY2(wrongMode.errors.contains(field), field);
    }

    void oversizeUpload_isRefused()
    {
        QTemporaryDir folder;
        QFile archive(folder.filePath(".app.zip"));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        QVERIFY(archive.resize(500'000'001)); // sparse: no disk space used
        archive.close();
        const auto response = startBuild("configuration", {}, archive.fileName());
        QVERIFY(response.error);
        QCOMPARE(response.errors.value("detail"),
                 QStringLiteral("The project archive is larger than 500,000,000 bytes."));
    }

    void manyClients_areServedTogether()
    {
        const auto started = startBuild("configuration", {}, m_archive);
        const QString key = started.data->toObject().value("key").toString();
        // The client side opens at most six connections to one host: two are left for requests.
        std::vector<std::unique_ptr<EventStream>> streams;
        for (int index = 0; index < 4; ++index)
            streams.push_back(std::make_unique<EventStream>(m_service.address(), key));
        std::vector<QCoro::Task<APIResponse<QJsonValue>>> requests;
        for (int index = 0; index < 30; ++index)
            requests.push_back(APIRequest::get(index % 2 ? "api/v1/builds/?all=true" : "api/v1/teams/"));
        for (auto &request : requests)
            QVERIFY(!wait(std::move(request)).error);
        for (const auto &stream : streams)
            QVERIFY(stream->waitForStatus("config"));
        wait(APIRequest::post("api/v1/builds/" + key + "/stop/"));
    }

    void secretAndStateFiles_areReadableByTheServiceOnly_andReplacedInOneStep()
    {
        // The modes where files carry them; the replacement everywhere.
        const bool modes = SystemTraits::withoutUnixModes().isEmpty();
        const QDir data(m_service.dataFolder());
        if (modes) {
            QCOMPARE(permissionsOf(data.filePath("token-secret")), mode_t(0600));
            QCOMPARE(permissionsOf(data.filePath("state.json")), mode_t(0600));
        }

        // Even with a mask that lets everyone read, and over a file everyone may read.
        const mode_t previousMask = ::umask(0);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        QTemporaryDir folder;
        const QString path = folder.filePath("state.json");
        QFile loose(path);
        QVERIFY(loose.open(QIODevice::WriteOnly));
        loose.write("old");
        loose.close();
        if (modes)
            QCOMPARE(permissionsOf(path), mode_t(0666));

        QVERIFY(writePrivateFile(path, "new"));
        if (modes)
            QCOMPARE(permissionsOf(path), mode_t(0600));
        QVERIFY(loose.open(QIODevice::ReadOnly));
        QCOMPARE(loose.readAll(), QByteArray("new"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"state.json"});
    }

    void cleanupTestCase()
    {
        // Ends cleanly when asked to: with status 0, which only the end of main() gives
        // (its last line, "Stopped.", Wine's pipes sometimes lose after the exit).
        QVERIFY(m_service.stop());
        const QByteArray output = m_service.output();
        for (const QString &secret : m_secretsSeen + QStringList{demoPassword, "a good password", "casey's password"})
            QVERIFY2(!output.contains(secret.toUtf8()), qPrintable(secret.left(8)));
    }
};

QTEST_GUILESS_MAIN(TestLocalService)
#include "tst_local_service.moc"
