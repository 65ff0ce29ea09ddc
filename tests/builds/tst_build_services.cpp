// The build endpoints and the shared builds list against the local service,
// over real HTTP on loopback.

#include "commons/locator.h"
#include "builds/build_errors.h"
#include "builds/build_provider.h"
#include "builds/build_services.h"
#include "builds/log/log_line_store.h"
#include "commons/http/api_request.h"
#include "dev_log_capture.h"
#include "event_stream_recorder.h"
#include "fake_platform.h"
#include "local_service.h"
#include "project_changes.h"
#include "user/token_manager.h"
#include "user/user_provider.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Runs an event loop until the coroutine ends and hands back its result, so the network replies
// and timers it depends on keep being served while the test function stands still.
template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

// An empty string stands for a refused sign-in. The refusal's text is dropped, so a caller that
// needs the token has to check for emptiness itself, as initTestCase does.
QString signIn(const QString &email, const QString &password)
{
    const auto response = wait(TokenManager::generateNewToken(email, password));
    return response.error ? QString() : response.data->token;
}

// Requests made after this act as the owner of `token`. Tests call it several times over, so the
// last registration has to win; init puts the demo user's token back before the next test.
void useToken(const QString &token)
{
    locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{token}));
}

// Polls with a real request per round, for at most 20 seconds. A failed fetch counts as "not yet"
// and is tried again, and a build without a status compares unequal to any code.
bool reachesStatus(const QString &key, const QString &statusCode)
{
    return QTest::qWaitFor(
        [&] {
            const auto build = wait(BuildServices::fetchBuild(key));
            return !build.error && build.data->statusCode == statusCode;
        },
        20000);
}

// Gives one entry per build, in the order of the list. A build without a key adds an empty string,
// so positions still match those in `builds`.
QStringList keysOf(const QList<Build> &builds)
{
    QStringList keys;
    for (const Build &build : builds)
        keys.append(build.key.value_or(QString()));
    return keys;
}

} // namespace

// One service and one temporary project serve all tests, and Qt Test runs the slots in the order
// they are declared. Builds started by one test are still known to the service in the next, so
// list checks compare against the service's own answer, a lower bound or a size taken beforehand.
class TestBuildServices : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is started before the other members are built and goes away after
    // them.
    LocalService m_service{{"--speed", "20", "--record-uploads"}};
    std::unique_ptr<FakePlatform> m_platform;
    QTemporaryDir m_project;
    // Path of the zip inside m_project. It is set in initTestCase and sent with each build these
    // tests start, so the folder has to live as long as the tests do.
    QString m_archive;
    QString m_demoToken;
    // Each started build adds its key right after its start, before further checks, so it gets
    // stopped even when the test fails halfway.
    QStringList m_running; // builds to stop at the end

    // A finished demo build of `type` with `status`.
    Build demoBuild(const QString &type, const QString &statusCode)
    {
        // Asks the service anew on each call and takes the first match. The list spells the type
        // "ad hoc", with a space, while a start request sends "ad-hoc".
        const auto builds = wait(BuildServices::getBuilds());
        for (const Build &build : *builds.data) {
            if (build.creator == u"demo" && build.buildType == type && build.statusCode == statusCode)
                return build;
        }
        // A Build has to be returned here and a QVERIFY cannot do that, so a missing build ends
        // the whole run.
        qFatal("no demo build of that kind");
    }

    QString demoApplicationKey()
    {
        // Takes the first application the signed-in user sees. An empty list gives an empty key,
        // because QJsonArray answers an index out of range with an undefined value.
        return wait(APIRequest::get("api/v1/applications/")).data->toArray().first().toObject().value("key").toString();
    }

    QJsonArray receivedParts()
    {
        // The file lies in the service's data folder and is read again on each call, so it has to
        // be looked at before another build is started. If it cannot be opened the array is empty,
        // and the comparison of part names then fails.
        QFile file(QDir(m_service.dataFolder()).filePath("last-build-upload.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    Build startConfiguration()
    {
        // The build belongs to whoever's token is registered at this moment; the provider test
        // relies on that to start one build as demo and one as bob.
        const auto started = wait(BuildServices::buildStart(
            {.buildType = "configuration", .flutterVersion = "3.24.5", .mode = "debug", .archivePath = m_archive}));
        if (!started.data)
            qFatal("no build started; the service said: %s", m_service.output().constData());
        m_running.append(*started.data->key);
        return *started.data;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        // Has to be set before signIn, which sends the first request.
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        m_demoToken = signIn("demo@tarnix.local", "tarnix-demo");
        QVERIFY(!m_demoToken.isEmpty());
        const QList<QPair<QString, QByteArray>> files{{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"},
                                                      {"lib/main.dart", "void main() {}\n"}};
        // Two small text files are enough for an archive; the upload test later compares its size
        // and name with what the service received.
        m_archive = m_project.filePath(".app.zip");
        QVERIFY(writeZip(m_archive, files));
    }

    void init()
    {
        // Runs before each test function and each data row. It undoes a token left by a test that
        // signed in as bob or used an invalid one, and empties the toasts so that a test can count
        // its own.
        useToken(m_demoToken);
        m_platform->toasts->toasts.clear();
    }

    void cleanupTestCase()
    {
        // init does not run before this slot, and the last test leaves an invalid token behind, so
        // the demo token has to be put back for the stops to be accepted.
        useToken(m_demoToken);
        // The results are ignored on purpose: some of these builds were stopped by their tests,
        // and the service answers a second stop with an error.
        for (const QString &key : m_running)
            wait(BuildServices::buildStop(key));
    }

    void getBuilds_keepsTheServicesOrder()
    {
        const auto builds = wait(BuildServices::getBuilds());
        QVERIFY(!builds.error);
        QStringList expected;
        // Reads the same list through the plain endpoint, past BuildServices, so a reordering or a
        // dropped build in the parsing shows up as a difference.
        for (const QJsonValue &build : wait(APIRequest::get("api/v1/builds/?all=true")).data->toArray())
            expected.append(build.toObject().value("key").toString());
        // Without a lower bound, two empty lists would compare equal and prove nothing.
        QVERIFY(expected.size() >= 5);
        QCOMPARE(keysOf(*builds.data), expected);
        QVERIFY(keysOf(*builds.data).size() == builds.data->size());
    }

    void fetchBuild_oneBuild_orTheServicesRefusal()
    {
        const Build known = demoBuild("ad hoc", "succeeded");
        const auto fetched = wait(BuildServices::fetchBuild(*known.key));
        QCOMPARE(fetched.data->key, known.key);
        QVERIFY(fetched.data->isAdHoc());
        QVERIFY(fetched.data->finishTimeFormatted());

        // The key is well formed but unknown; `detail` has to carry the service's own sentence to
        // the caller.
        const auto unknown = wait(BuildServices::fetchBuild("zzzzzzzz"));
        QVERIFY(unknown.error);
        QCOMPARE(unknown.detail, QStringLiteral("Not found."));
    }

    void buildStart_sendsThePresentFieldsInOrder_data()
    {
        QTest::addColumn<bool>("everything");
        QTest::addColumn<QStringList>("parts");
        // "fields" comes first and repeats the inputs as one JSON text, then each input has a part
        // of its own, and the archive closes the upload as "source". The order in these lists is
        // the order checked.
        QTest::newRow("every input") << true << QStringList{"fields",          "build_type",  "application",  "min_sdk",
                                                            "flutter_version", "app_version", "build_number", "mode",
                                                            "target",          "flavor",      "source"};
        QTest::newRow("required inputs only")
            << false << QStringList{"fields", "build_type", "flutter_version", "mode", "source"};
    }

    void buildStart_sendsThePresentFieldsInOrder()
    {
        QFETCH(bool, everything);
        QFETCH(QStringList, parts);
        BuildStartRequest request{
            .buildType = "ad-hoc", .flutterVersion = "3.24.5", .mode = "release", .archivePath = m_archive};
        if (everything) {
            request.appVersion = "1.4.2";
            request.application = demoApplicationKey();
            request.buildNumber = 42;
            request.flavor = "prod";
            request.minimalIosVersion = "13.0";
            request.target = "lib/main.dart";
        } else {
            // This row names no application, which a "publication" build is refused for in the
            // next test, so it uses a type that starts without one.
            request.buildType = "configuration";
        }
        const auto started = wait(BuildServices::buildStart(request));
        QVERIFY(!started.error);
        QVERIFY(started.data->key);
        m_running.append(*started.data->key);

        // `received` keeps the order of the parts, while `values` allows looking them up by name,
        // since a QJsonObject sorts its keys.
        QStringList received;
        QJsonObject values;
        for (const QJsonValue &part : receivedParts()) {
            received.append(part["name"].toString());
            values.insert(part["name"].toString(), part["value"]);
        }
        QCOMPARE(received, parts);
        QCOMPARE(receivedParts().last()["size"].toInteger(), QFileInfo(m_archive).size());
        // The service is given the bare file name, without the local folder it came from.
        QCOMPARE(receivedParts().last()["filename"].toString(), QStringLiteral(".app.zip"));
        const QString fieldsText = values["fields"].toString();
        const QJsonObject fields = QJsonDocument::fromJson(fieldsText.toUtf8()).object();
        // All parts but "fields" itself and "source" are repeated in the JSON: 11 parts give 9
        // keys in the full row, 5 parts give 3 in the short one.
        QCOMPARE(fields.keys().size(), parts.size() - 2);
        // The JSON text names the fields in the order of their parts.
        qsizetype previous = -1;
        // Checked on the raw text because the parsed object has lost the order. A missing name
        // gives -1, which is not greater than the starting -1, so it fails too. The quotes and the
        // colon keep a value such as "release" from being taken for a name.
        for (const QString &name : parts.mid(1, parts.size() - 2)) {
            const qsizetype at = fieldsText.indexOf(u'"' + name + QStringLiteral("\":"));
            QVERIFY2(at > previous, qPrintable(fieldsText));
            previous = at;
        }
        if (everything) {
            QCOMPARE(values["build_number"].toString(), QStringLiteral("42"));
            // The part holds the text "42", but the JSON has to hold a number: toInt on a JSON
            // string would give 0.
            QCOMPARE(fields["build_number"].toInt(), 42);
            QCOMPARE(values["min_sdk"].toString(), QStringLiteral("13.0"));
            QCOMPARE(started.data->appVersion, std::optional<QString>("1.4.2"));
            QCOMPARE(started.data->flavor, std::optional<QString>("prod"));
        }
    }

    void buildStart_refused_givesTheFieldErrors()
    {
        // Two inputs are wrong at once, a missing application and a version not on offer, and both
        // have to be reported under their own fields. `detail` is merely the reason phrase of HTTP
        // 400 here.
        const auto refused = wait(BuildServices::buildStart(
            {.buildType = "publication", .flutterVersion = "0.0.1", .mode = "release", .archivePath = m_archive}));
        QVERIFY(refused.error);
        QVERIFY(!refused.data);
        const BuildErrors errors = BuildErrors::fromJson(refused.errors);
        QCOMPARE(errors.application, std::optional<QString>("This field is required."));
        QCOMPARE(errors.flutterVersion, std::optional<QString>("Flutter 0.0.1 is not offered."));
        QCOMPARE(refused.detail, QStringLiteral("Bad Request"));
    }

    void configurationBuild_connectsAndStops()
    {
        const Build build = startConfiguration();
        // The build has to have reached "config" before a connection is asked for.
        QVERIFY(reachesStatus(*build.key, "config"));

        const auto connection = wait(BuildServices::buildConnect(*build.key));
        QVERIFY(!connection.error);
        QCOMPARE(connection.data->key, *build.key);
        QCOMPARE(connection.data->hostIp, QStringLiteral("127.0.0.1"));
        QVERIFY(connection.data->stopTime > QDateTime::currentDateTimeUtc());
        // Without a machine of its own, the service knows no host key and leaves the list out.
        QVERIFY(connection.data->hostKeyFingerprints.isEmpty());

        const auto stopped = wait(BuildServices::buildStop(*build.key));
        QVERIFY(!stopped.error);
        QVERIFY(stopped.data->isStopped());
        // Stopping is not repeatable: the second call is refused with a reason, and the connection
        // details are gone with the build.
        const auto again = wait(BuildServices::buildStop(*build.key));
        QCOMPARE(again.detail, QStringLiteral("The build is not running."));
        QVERIFY(wait(BuildServices::buildConnect(*build.key)).error);
    }

    void getLogs_givesLinesSeparatedByLineBreaks()
    {
        LogLineStore store;
        // The text goes into the store line by line, and the result carries just its size, which
        // has to agree with what the store counted.
        const auto logs = wait(BuildServices::getLogs(*demoBuild("ad hoc", "succeeded").key, store));
        QVERIFY(!logs.error);
        QCOMPARE(*logs.data, store.textSize());
        const QString text = store.text();
        QVERIFY2(text.startsWith("Build created.\n"), qPrintable(text));
        QVERIFY(store.lineCount() >= 5);
        // Looks for a backslash followed by the letter n, which would be an escape left undecoded
        // instead of a line break.
        QVERIFY(!text.contains(QStringLiteral("\\n")));
    }

    void getIPA_ofAnAdHocBuild_only()
    {
        const auto ipa = wait(BuildServices::getIPA(*demoBuild("ad hoc", "succeeded").key));
        QVERIFY(!ipa.error);
        // The result is a link to the file, not its bytes, and it has to point at the local
        // service.
        QVERIFY(ipa.data->startsWith(m_service.address()));
        const auto none = wait(BuildServices::getIPA(*demoBuild("development", "failed").key));
        QVERIFY(none.error);
        QCOMPARE(none.detail, QStringLiteral("This build has no IPA."));
    }

    void downloadCode_givesTheArchiveBytes()
    {
        // The sink holds a reference to `bytes`, and `body` is used for two downloads, so the
        // buffer has to outlive both.
        QByteArray bytes;
        const StreamedBody body{[&bytes](QByteArrayView piece) {
            bytes += piece;
            return true;
        }};
        const auto code = wait(BuildServices::downloadCode(*demoBuild("configuration", "stopped").key, body, nullptr));
        QVERIFY(!code.error);
        // These four bytes open a zip file, so the pieces arrived in order from the start. The
        // returned number has to equal the bytes handed to the sink.
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        QCOMPARE(*code.data, bytes.size());
        // Emptied so that the last check sees what the refused download wrote: the error answer
        // must not reach the sink as if it were part of the archive.
        bytes.clear();
        const auto none = wait(BuildServices::downloadCode(*demoBuild("ad hoc", "succeeded").key, body, nullptr));
        QCOMPARE(none.errors.value("non_field_errors"), QStringLiteral("There is no result for this build."));
        QVERIFY(bytes.isEmpty());
    }

    void getFlutterVersionList_stableThenBeta()
    {
        const auto versions = wait(BuildServices::getFlutterVersionList());
        // The order is not by version number alone: 3.27.0-0.2.pre is the highest, yet it follows
        // 3.19.6, the oldest stable one.
        QCOMPARE(*versions.data,
                 QStringList({"3.24.5", "3.24.4", "3.22.3", "3.19.6", "3.27.0-0.2.pre", "3.26.0-0.1.pre"}));
    }

    void buildSSEClient_receivesTheBuildsEvents()
    {
        const Build build = startConfiguration();
        QVERIFY(reachesStatus(*build.key, "config"));
        // Declared before the recorder, so the recorder is destroyed first and does not outlast
        // the client it listens to.
        QObject owner;
        EventStreamClient *client = BuildServices::buildSSEClient(*build.key, &owner);
        EventStreamRecorder stream(*client);
        QTest::qWait(500); // subscribed before the stop

        wait(BuildServices::buildStop(*build.key));
        // Each event is numbered by the count of log lines once it is in.
        const auto received = [&stream](const QString &name, const QByteArray &data) {
            // Compares the data exactly as recorded, with the leading space and the closing line
            // break; a log line is also a quoted JSON string. An event without an id gives 0 and
            // does not count.
            return std::any_of(stream.events.cbegin(), stream.events.cend(), [&](const ServerSentEvent &event) {
                return event.event == name && event.data == data && event.id.toInt() > 0;
            });
        };
        QVERIFY(QTest::qWaitFor([&] { return received("status", " stopped\n"); }, 10000));
        // Not waited for: once the status event is in, the log line has to have come already.
        QVERIFY(received("log", " \"Build stopped.\"\n"));
    }

    void provider_keepsOnlyTheUsersOwnRunningBuilds()
    {
        // bob shares the demo team, so demo sees bob's builds.
        const QJsonObject bob{{"username", "bob"}, {"email", "bob@example.com"}, {"password", "bob's password"}};
        QVERIFY(!wait(APIRequest::post("api/v1/register/", bob, false)).error);
        const QString team = wait(APIRequest::get("api/v1/teams/")).data->toArray().first()["key"].toString();
        QVERIFY(!wait(APIRequest::post("api/v1/teams/" + team + "/members/bob/")).error);
        const Build own = startConfiguration();
        // From here to the next useToken requests are made as bob, so the second build is his.
        useToken(signIn("bob@example.com", "bob's password"));
        const Build others = startConfiguration();
        QVERIFY(reachesStatus(*others.key, "config"));
        useToken(m_demoToken);
        QVERIFY(reachesStatus(*own.key, "config"));

        UserProvider users;
        // The provider learns the user's name from UserProvider and not from the token, so the two
        // have to name the same person.
        users.setConnectedUser(User{"demo", "demo@tarnix.local", "Pro"});
        BuildProvider provider(users);
        QSignalSpy changes(&provider, &BuildProvider::changed);
        const auto response = wait(provider.fetchBuilds());

        QVERIFY(!response.error);
        const QStringList kept = keysOf(*provider.builds());
        QVERIFY(kept.contains(*own.key));
        QVERIFY(!kept.contains(*others.key));
        QVERIFY(keysOf(*response.data).contains(*others.key)); // the service did send it
        // Builds of other people are not dropped as such; one by alex has to survive the filter
        // that removes bob's running one.
        QVERIFY(std::any_of(provider.builds()->begin(), provider.builds()->end(),
                            [](const Build &build) { return build.creator == u"alex"; }));
        QVERIFY(!provider.loading());
        QCOMPARE(changes.size(), 2); // loading, then loaded
    }

    void provider_insertLastBuild_onlyOnceLoaded()
    {
        UserProvider users;
        users.setConnectedUser(User{"demo", "demo@tarnix.local", "Pro"});
        BuildProvider provider(users);
        QSignalSpy changes(&provider, &BuildProvider::changed);
        Build latest = *Build::fromJson({{"key", "latest"}, {"status_code", "in_progress"}});
        // Before the first load there is no list to put the build in, so the call changes nothing
        // and signals nothing.
        provider.insertLastBuild(latest);
        QVERIFY(!provider.builds());
        QCOMPARE(changes.size(), 0);

        wait(provider.fetchBuilds());
        const qsizetype loaded = provider.builds()->size();
        const QString previousFirst = *provider.builds()->first().key;
        // The same key goes in twice and is not merged: each call puts an entry in front, so the
        // size grows by two. The older entry still says "in_progress" after `latest` was changed,
        // so the list holds copies.
        provider.insertLastBuild(latest);
        latest.statusCode = "stopped";
        provider.insertLastBuild(latest);
        QCOMPARE(provider.builds()->size(), loaded + 2);
        QCOMPARE(provider.builds()->at(0).statusCode, std::optional<QString>("stopped"));
        QCOMPARE(provider.builds()->at(1).statusCode, std::optional<QString>("in_progress"));
        QCOMPARE(*provider.builds()->at(2).key, previousFirst);
        QVERIFY(provider.hasBuilds());
    }

    void provider_followsTheSignedInUser()
    {
        UserProvider users;
        BuildProvider provider(users);
        provider.updateProviders(users);
        QVERIFY(!provider.loading()); // nobody signed in: nothing fetched

        users.setConnectedUser(User{"demo", "demo@tarnix.local", "Pro"});
        provider.updateProviders(users);
        // Loading is already on when updateProviders returns, before the event loop has run, while
        // the list stays null until the answer is in.
        QVERIFY(provider.loading());
        QVERIFY(!provider.builds());
        QVERIFY(QTest::qWaitFor([&] { return provider.hasBuilds(); }, 10000));
        QVERIFY(!provider.loading());
    }

    void provider_failedFetch_showsTheDetail_andLogs()
    {
        useToken("not a token");
        UserProvider users;
        BuildProvider provider(users);
        DevLogCapture log;
        // No user is connected here, yet fetchBuilds sends its request; the check for a signed-in
        // user applies to updateProviders.
        const auto response = wait(provider.fetchBuilds());

        QVERIFY(response.error);
        QVERIFY(!provider.builds());
        QVERIFY(!provider.loading());
        // One failure gives one toast, carrying the same detail that the caller gets and that the
        // log repeats after its prefix.
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        const Toast &toast = m_platform->toasts->toasts.first();
        QCOMPARE(toast.kind, Toast::Kind::error);
        QCOMPARE(toast.message, response.detail);
        QVERIFY(!toast.message.isEmpty());
        QCOMPARE(toast.duration, std::chrono::milliseconds(6000));
        QVERIFY(log.contains("Builds list not retrieved " + response.detail));
    }
};

// No widget is created here, so an application without a GUI will do. The moc file has to be
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBuildServices)
#include "tst_build_services.moc"
