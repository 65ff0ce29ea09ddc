// The tarnix executable against the local service, run as a user or a CI job
// runs it: no terminal, standard input closed, credentials from the environment.

#include "interruptions.h"
#include "archive_reader.h"
#include "exclusive_file_hold.h"
#include "builds/archive/project_packer.h"
#include "commons/http/api_request.h"
#include "commons/locator.h"
#include "fake_platform.h"
#include "local_service.h"
#include "profile/profile_services.h"
#include "project_fixture.h"
#include "system_traits.h"
#include "user/token_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QJsonDocument json() const { return QJsonDocument::fromJson(out); }
};

// A Flutter project the service builds; its .tarnix names an offered Flutter version.
void writeProject(ProjectFixture &project, int bulkFiles = 0)
{
    ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo_app\nversion: 1.2.3+7\n");
    ProjectFixture::writeFile(project.inProject("lib/main.dart"), ProjectFixture::text(4000));
    ProjectFixture::writeFile(project.inProject("ios/Runner/Info.plist"), ProjectFixture::text(800));
    ProjectFixture::writeFile(project.inProject("build/app.dill"), ProjectFixture::randomBytes(1000));
    ProjectFixture::writeFile(project.inProject(".tarnix"), "flutter=3.24.5\n");
    for (int index = 0; index < bulkFiles; ++index) // enough work to be caught in the middle
        ProjectFixture::writeFile(project.inProject(QStringLiteral("assets/%1.bin").arg(index)),
                                  ProjectFixture::randomBytes(200'000, quint32(index)));
}

} // namespace

class TestTarnixCli : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--speed", "50"}};
    std::unique_ptr<FakePlatform> m_platform;
    QString m_token;
    QString m_demoApplication;

    QProcessEnvironment environment(const QString &credential, const QString &value) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : environment.keys()) {
            if (name.startsWith(u"TARNIX_"))
                environment.remove(name);
        }
        environment.insert("TARNIX_BASE_URL", m_service.address());
        environment.insert("TARNIX_ENVIRONMENT", "local");
        // No keyring answers here: the token of a keyring is never what a test uses.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        if (!credential.isEmpty())
            environment.insert(credential, value);
        return environment;
    }

    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &environment) const
    {
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(TARNIX_CLI_PATH), arguments);
    }

    static Run finish(QProcess &process)
    {
        if (!process.waitForFinished(60000))
            process.kill();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    Run tarnixAs(const QStringList &arguments, const QString &credential, const QString &value) const
    {
        QProcess process;
        start(process, arguments, environment(credential, value));
        return finish(process);
    }

    Run tarnix(const QStringList &arguments) const { return tarnixAs(arguments, "TARNIX_TOKEN", m_token); }

    int buildCount() const { return int(tarnix({"builds", "--json"}).json().array().size()); }

    // A demo build with an IPA.
    QString succeededAdHocBuild() const
    {
        for (const QJsonValue &build : tarnix({"builds", "--json"}).json().array()) {
            if (build["build_type"].toString() == u"ad-hoc" && build["status"].toString() == u"succeeded")
                return build["key"].toString();
        }
        return {};
    }

    QString keyOf(const Run &run) const { return run.json().object().value("key").toString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton<TokenSource>(std::make_shared<RegisteredTokenSource>());
        const auto token = QCoro::waitFor(TokenManager::generateNewToken("demo@tarnix.local", "tarnix-demo"));
        QVERIFY(!token.error);
        m_token = token.data->token;
        QCoro::waitFor(TokenManager::writeToken(*token.data)); // for the key requests below
        const Run applications = tarnix({"apps", "--json"});
        QCOMPARE(applications.exitCode, 0);
        m_demoApplication = applications.json().array().first().toObject().value("key").toString();
        QVERIFY(!m_demoApplication.isEmpty());
    }

    void buildWait_succeeds_printsTheWholeLogOnce()
    {
        ProjectFixture project;
        writeProject(project);
        const Run run =
            tarnix({"build", project.folder(), "--type", "development", "--app", m_demoApplication, "--wait"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.contains("Packing the project\nUploading the project\n"));
        const QString key = QString::fromUtf8(run.err).section("Build ", 1).section(' ', 0, 0);
        const Run log = tarnix({"logs", key});
        QCOMPARE(log.exitCode, 0);
        QVERIFY(log.out.startsWith("Build created.\n"));
        QVERIFY(log.out.endsWith("Build succeeded.\n"));
        QVERIFY(log.out.contains(QStringLiteral("\n\u2713 Built build/ios/ipa/Runner.ipa (21.4MB)\n").toUtf8()));
        QCOMPARE(run.out, log.out); // every line, once, in order
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
    }

    void buildWait_buildTheServiceFails_exitsOne()
    {
        ProjectFixture project;
        writeProject(project);
        // The demo application already published number 11: the service fails a second one.
        const Run run = tarnix({"build", project.folder(), "--type", "publication", "--app", m_demoApplication,
                                "--build-number", "11", "--yes", "--wait", "--json"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.json().object().value("status").toString(), QStringLiteral("failed"));
        QCOMPARE(tarnix({"status", keyOf(run), "--json"}).json().object().value("status").toString(),
                 QStringLiteral("failed"));
    }

    void json_isOneDocument_withTheRecordsFields_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("field");
        QTest::newRow("builds") << QStringList{"builds"} << "status";
        QTest::newRow("apps") << QStringList{"apps"} << "bundle_id";
        QTest::newRow("accounts") << QStringList{"accounts"} << "name";
        QTest::newRow("teams") << QStringList{"teams"} << "members";
        QTest::newRow("whoami") << QStringList{"whoami"} << "email";
    }

    void json_isOneDocument_withTheRecordsFields()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, field);
        const Run run = tarnix(arguments << "--json");
        QCOMPARE(run.exitCode, 0);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject record = document.isArray() ? document.array().first().toObject() : document.object();
        QVERIFY2(record.contains(field), run.out.constData());
    }

    void buildJson_givesTheKeyAndStatus_andStatusAgrees()
    {
        ProjectFixture project;
        writeProject(project);
        const Run run =
            tarnix({"build", project.folder(), "--type", "development", "--app", m_demoApplication, "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject started = run.json().object();
        QVERIFY(!started.value("key").toString().isEmpty());
        QCOMPARE(started.value("status").toString(), QStringLiteral("in_progress"));
        const Run status = tarnix({"status", keyOf(run), "--json"});
        QCOMPARE(status.exitCode, 0);
        QCOMPARE(keyOf(status), keyOf(run));
        QVERIFY(!status.json().object().value("status").toString().isEmpty());
        // Followed after the start, the log is whole too.
        const Run follow = tarnix({"logs", keyOf(run), "--follow"});
        QCOMPARE(follow.exitCode, 0);
        QCOMPARE(follow.out, tarnix({"logs", keyOf(run)}).out);
    }

    void save_writesTheValuesUsedIntoTheProjectFile_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("--save") << true;
        QTest::newRow("by default") << false;
    }

    void save_writesTheValuesUsedIntoTheProjectFile()
    {
        QFETCH(bool, save);
        ProjectFixture project;
        writeProject(project);
        QStringList arguments{"build", project.folder(), "--type", "configuration", "--flavor",
                              "qa",    "--mode",         "debug"};
        if (save)
            arguments << "--save";
        QCOMPARE(tarnix(arguments).exitCode, 0);
        QFile file(project.inProject(".tarnix"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written.contains("flavor=qa") && written.contains("mode=debug"), save);
        if (!save)
            QCOMPARE(written, QByteArray("flutter=3.24.5\n"));
    }

    void dryRun_listsWhatTheArchiveHolds_andSendsNothing()
    {
        ProjectFixture project;
        writeProject(project);
        ProjectFixture::writeFile(project.inProject(".tarnixignore"), "ios/\n");
        ProjectFixture::writeFile(project.inProject("secrets/AuthKey_ABC.p8"), "-----BEGIN PRIVATE KEY-----\n");
        const int builds = buildCount();
        const Run dryRun = tarnix({"build", project.folder(), "--dry-run", "--json"});
        QCOMPARE(dryRun.exitCode, 0);
        QCOMPARE(buildCount(), builds);
        const QJsonObject listing = dryRun.json().object();
        QStringList leftOut;
        for (const QJsonValue &entry : listing.value("left_out").toArray())
            leftOut.append(entry.toObject().value("name").toString());
        leftOut.sort();
        QCOMPARE(leftOut, (QStringList{"build", "ios"}));
        QVERIFY(listing.value("secret_files").toArray().contains(QJsonValue("secrets/AuthKey_ABC.p8")));

        const Run run =
            tarnix({"build", project.folder(), "--type", "development", "--app", m_demoApplication, "--json"});
        QCOMPARE(run.exitCode, 0);
        QString error;
        const QStringList received =
            entryNames(readArchive(QDir(m_service.dataFolder()).filePath("sources/" + keyOf(run) + ".zip"), &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList listed;
        for (const QJsonValue &entry : listing.value("entries").toArray())
            listed.append(entry.toString());
        QCOMPARE(received, listed);
    }

    void interrupt_cancelsTheStart_leavesNoArchive_andNoBuild_data()
    {
        QTest::addColumn<bool>("whileUploading");
        QTest::addColumn<Interruptions::Kind>("interruption");
        for (const Interruptions::Kind &kind : Interruptions::all()) {
            QTest::addRow("%s while packing", kind.name.constData()) << false << kind;
            QTest::addRow("%s while uploading", kind.name.constData()) << true << kind;
        }
    }

    void interrupt_cancelsTheStart_leavesNoArchive_andNoBuild()
    {
        QFETCH(bool, whileUploading);
        QFETCH(Interruptions::Kind, interruption);
        ProjectFixture project;
        writeProject(project, 200);
        const int builds = buildCount();
        QProcess process;
        start(process, {"build", project.folder(), "--type", "development", "--app", m_demoApplication},
              environment("TARNIX_TOKEN", m_token));
        process.setReadChannel(QProcess::StandardError);
        QByteArray err;
        const auto waitFor = [&](const QByteArray &line) {
            while (!err.contains(line) && process.waitForReadyRead(30000))
                err += process.readAllStandardError();
            return err.contains(line);
        };
        QVERIFY(waitFor("Packing the project\n"));
        if (whileUploading) {
            m_service.pause(); // the upload waits in the middle
            QVERIFY(waitFor("Uploading the project\n"));
        }
        Interruptions::send(process, interruption);
        Run run = finish(process);
        m_service.resume();
        run.err.prepend(err);
        QCOMPARE(run.exitCode, 130);
        QVERIFY2(run.err.contains("no build was started"), run.err.constData());
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
        QCOMPARE(buildCount(), builds);
    }

    void interruptWhileWaiting_detaches_andTheBuildGoesOn()
    {
        ProjectFixture project;
        writeProject(project);
        QProcess process;
        // A configuration build runs until it is stopped.
        start(process, {"build", project.folder(), "--type", "configuration", "--wait"},
              environment("TARNIX_TOKEN", m_token));
        process.setReadChannel(QProcess::StandardError);
        QByteArray err;
        while (!err.contains(" started.\n") && process.waitForReadyRead(30000))
            err += process.readAllStandardError();
        const QString key = QString::fromUtf8(err).section("Build ", 1).section(' ', 0, 0);
        QVERIFY(!key.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(tarnix({"status", key, "--json"}).json().object().value("status").toString(),
                                  QStringLiteral("config"), 20000);
        Interruptions::send(process, Interruptions::keyboard());
        const Run run = finish(process);
        QCOMPARE(run.exitCode, 130);
        QVERIFY2(run.err.contains("tarnix logs " + key.toUtf8() + " --follow"), run.err.constData());
        QCOMPARE(tarnix({"status", key, "--json"}).json().object().value("status").toString(),
                 QStringLiteral("config"));
        QCOMPARE(tarnix({"stop", key}).exitCode, 0);
    }

    void withoutTerminal_aQuestionStops_withExitTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("named");
        QTest::newRow("publication number reused")
            << QStringList{"build", "--type", "publication", "--build-number", "11"} << 2
            << QByteArray("--allow-published-build-number");
        QTest::newRow("no build type") << QStringList{"build"} << 2 << QByteArray("--type");
        QTest::newRow("login") << QStringList{"login"} << 3 << QByteArray("TARNIX_API_KEY");
    }

    void withoutTerminal_aQuestionStops_withExitTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, named);
        ProjectFixture project;
        writeProject(project);
        if (arguments.first() == u"build")
            arguments << project.folder() << "--app" << m_demoApplication;
        const int builds = buildCount();
        const Run run = tarnix(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(named), run.err.constData());
        QCOMPARE(buildCount(), builds);
    }

    void credentials_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("token") << "TARNIX_TOKEN" << m_token << 0;
        QTest::newRow("forged token") << "TARNIX_TOKEN" << QString(m_token).replace(20, 4, "AAAA") << 3;
        QTest::newRow("none") << QString() << QString() << 3;
        QTest::newRow("API key") << "TARNIX_API_KEY"
                                 << "created" << 0;
        QTest::newRow("deleted API key") << "TARNIX_API_KEY"
                                         << "deleted" << 3;
    }

    void credentials()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(int, exitCode);
        if (variable == u"TARNIX_API_KEY") {
            const auto created = QCoro::waitFor(ProfileServices::createApiKey());
            QVERIFY(!created.error && *created.data);
            const QString key = **created.data;
            if (value == u"deleted")
                QVERIFY(!QCoro::waitFor(ProfileServices::deleteApiKey(key.left(8))).error);
            value = key;
        }
        const Run run = tarnixAs({"whoami"}, variable, value);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 0)
            QCOMPARE(run.out, QByteArray("demo <demo@tarnix.local>\n"));
        else
            QVERIFY2(run.err.contains("TARNIX_API_KEY") && run.err.contains("TARNIX_TOKEN"), run.err.constData());
    }

    void ipa_withoutTerminal_printsNoSignedAddress()
    {
        const QString adHoc = succeededAdHocBuild();
        QVERIFY(!adHoc.isEmpty());
        const Run plain = tarnix({"ipa", adHoc});
        QCOMPARE(plain.exitCode, 2);
        QVERIFY(plain.out.isEmpty());
        QVERIFY(plain.err.contains("--json"));
        const Run json = tarnix({"ipa", adHoc, "--json"});
        QCOMPARE(json.exitCode, 0);
        QVERIFY(json.json().object().value("address").toString().startsWith("http"));
    }

    void build_fromAFolderOfAnyName_uploadsTheProjectAsItIs_data()
    {
        QTest::addColumn<QString>("projectPath"); // inside the fixture's temporary place
        QTest::addColumn<QString>("under"); // where that place is made; the system's temporary folder when empty
        QTest::addColumn<QByteArray>("ignore"); // the .tarnixignore, none when empty
        QTest::addColumn<QStringList>("alsoUploaded"); // beside the files of every project
        const QStringList notIgnored{"docs/notes.md", "notes.log"};
        QTest::newRow("spaces, accents and &") << "Mes projets/Zoë & co/app" << QString() << QByteArray() << notIgnored;
        QTest::newRow(".tarnixignore with CR LF line ends and a Windows folder")
            << "app" << QString() << QByteArray("docs\\\r\n.log\r\n") << QStringList{".tarnixignore"};
        // scripts/test-windows.sh maps a second drive letter in its Wine prefix.
        QTest::newRow("on a second drive")
            << "app" << qEnvironmentVariable("TEST_SECOND_DRIVE") << QByteArray() << notIgnored;
    }

    void build_fromAFolderOfAnyName_uploadsTheProjectAsItIs()
    {
        QFETCH(QString, projectPath);
        QFETCH(QString, under);
        QFETCH(QByteArray, ignore);
        QFETCH(QStringList, alsoUploaded);
        if (QByteArray(QTest::currentDataTag()) == "on a second drive" && under.isEmpty())
            QSKIP("no second drive here (TEST_SECOND_DRIVE names one)");
        ProjectFixture project(projectPath, under);
        writeProject(project);
        ProjectFixture::writeFile(project.inProject(QStringLiteral("assets/façade ünï.txt")), "x");
        ProjectFixture::writeFile(project.inProject("docs/notes.md"), "notes");
        ProjectFixture::writeFile(project.inProject("notes.log"), "log");
        if (!ignore.isEmpty())
            ProjectFixture::writeFile(project.inProject(".tarnixignore"), ignore);

        const Run run =
            tarnix({"build", project.folder(), "--type", "development", "--app", m_demoApplication, "--json"});

        QVERIFY2(run.exitCode == 0, run.err.constData());
        QString error;
        const QString uploaded = QDir(m_service.dataFolder()).filePath("sources/" + keyOf(run) + ".zip");
        QStringList names = entryNames(readArchive(uploaded, &error)).filter(QRegularExpression("[^/]$"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList expected = QStringList{".tarnix", "pubspec.yaml", "lib/main.dart", "ios/Runner/Info.plist",
                                           QStringLiteral("assets/façade ünï.txt")}
                               + alsoUploaded;
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
    }

    void build_withAFileHeldOpenByAnotherProgram_namesIt_andStartsNothing()
    {
        ProjectFixture project;
        writeProject(project);
        const QString held = project.inProject("lib/main.dart");
        const ExclusiveFileHold hold(held);
        if (!hold.isHeld())
            QSKIP(qPrintable(hold.whyNot()));
        const int builds = buildCount();

        const Run run = tarnix({"build", project.folder(), "--type", "development", "--app", m_demoApplication});

        QVERIFY2(run.exitCode != 0, run.err.constData());
        QVERIFY2(run.err.contains("lib/main.dart"), run.err.constData());
        QCOMPARE(buildCount(), builds);
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
    }

    void ipaOutput_downloadsTheIpa_withoutPrintingItsAddress()
    {
        const QString adHoc = succeededAdHocBuild();
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Résultats de Zoë")));
        const QString path = folder.filePath(QStringLiteral("Résultats de Zoë/app.ipa"));
        const Run run = tarnix({"ipa", adHoc, "--output", path});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty());
        QFile ipa(path);
        QVERIFY(ipa.open(QIODevice::ReadOnly));
        QCOMPARE(ipa.readAll(), "Simulated IPA of build " + adHoc.toUtf8() + "\n");
    }

    void changes_ofAStoppedConfigurationBuild_areDownloadedAndApplied()
    {
        ProjectFixture project;
        writeProject(project);
        const Run started = tarnix({"build", project.folder(), "--type", "configuration", "--json"});
        QCOMPARE(started.exitCode, 0);
        const QString key = keyOf(started);
        QTRY_COMPARE_WITH_TIMEOUT(tarnix({"status", key, "--json"}).json().object().value("status").toString(),
                                  QStringLiteral("config"), 20000);
        QCOMPARE(tarnix({"stop", key}).exitCode, 0);

        const Run applied = tarnix({"changes", key, project.folder(), "--apply", "--allow-patch"});
        QVERIFY2(applied.exitCode == 0, applied.err.constData());
        // Applied without --output, nothing of the results stays in the project.
        QVERIFY(!QFileInfo::exists(project.inProject("source.zip")));
        QVERIFY(!QFileInfo::exists(project.inProject("tarnix.patch")));
        QFile pubspec(project.inProject("pubspec.yaml"));
        QVERIFY(pubspec.open(QIODevice::ReadOnly));
        QVERIFY(pubspec.readAll().contains("# iOS signing configured on a Tarnix machine."));
    }

    void helpAndVersion_neverRunTheCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("--help-all is no option") << QStringList{"--help-all"} << 2 << QByteArray("help-all");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("Usage: tarnix build [options] [FOLDER]");
        QTest::newRow("-h") << QStringList{"-h"} << 0 << QByteArray("Usage: tarnix build");
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("tarnix ");
        QTest::newRow("-v") << QStringList{"-v"} << 0 << QByteArray("tarnix ");
    }

    void helpAndVersion_neverRunTheCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, printed);
        ProjectFixture project;
        writeProject(project);
        const int builds = buildCount();
        const Run run =
            tarnix(QStringList{"build", project.folder(), "--type", "ad-hoc", "--app", m_demoApplication} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.out + run.err).contains(printed), (run.out + run.err).constData());
        QCOMPARE(buildCount(), builds);
    }

    void helpCommands_describe_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("help") << QStringList{"help"} << QByteArray("Exit codes:");
        QTest::newRow("help build") << QStringList{"help", "build"} << QByteArray("Usage: tarnix build");
        QTest::newRow("help logs") << QStringList{"help", "logs"} << QByteArray("--timeout <DURATION>");
        QTest::newRow("version") << QStringList{"version"} << QByteArray("tarnix ");
        QTest::newRow("-v") << QStringList{"-v"} << QByteArray("tarnix ");
    }

    void helpCommands_describe()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, printed);
        const Run run = tarnix(arguments);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(printed), run.out.constData());
    }

    void serviceOption_winsOverTheEnvironment()
    {
        QProcessEnvironment variables = environment("TARNIX_TOKEN", m_token);
        variables.insert("TARNIX_BASE_URL", "http://127.0.0.1:1");
        variables.insert("TARNIX_API_URL", "http://127.0.0.1:1");
        QProcess process;
        start(process, {"whoami", "--service", m_service.address()}, variables);
        const Run run = finish(process);
        QVERIFY2(run.exitCode == 0, run.err.constData());
    }

    void unreachableService_namesTheAddressAndTheCause_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("cause");
        QTest::newRow("refused") << "http://127.0.0.1:1"
                                 << "127.0.0.1:1 refused the connection";
        QTest::newRow("unknown host") << "http://no-such-host.invalid"
                                      << "no-such-host.invalid";
    }

    void unreachableService_namesTheAddressAndTheCause()
    {
        QFETCH(QString, service);
        QFETCH(QString, cause);
        const Run run = tarnix({"builds", "--service", service});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(cause.toUtf8()), run.err.constData());
        QVERIFY2(!run.err.contains("answered"), run.err.constData());
    }

    void nonInteractive_aQuestionNamesItsTextAndOption()
    {
        ProjectFixture project; // no pubspec.yaml: not a Flutter project
        ProjectFixture::writeFile(project.inProject("lib/main.dart"), ProjectFixture::text(100));
        const int builds = buildCount();
        const QStringList arguments{"build", project.folder(), "--type", "development", "--app", m_demoApplication};
        const Run asked = tarnix(arguments);
        QCOMPARE(asked.exitCode, 2);
        QVERIFY2(asked.err.contains("flutter project") && asked.err.contains("--allow-not-flutter"),
                 asked.err.constData());
        QVERIFY(!asked.err.contains("(\"Error\")"));
        QCOMPARE(buildCount(), builds);
        const Run allowed = tarnix(arguments + QStringList{"--allow-not-flutter", "--dry-run"});
        QVERIFY2(allowed.exitCode == 0, allowed.err.constData());
    }

    void login_withoutKeyring_saysSoBeforeAsking()
    {
        const Run run = tarnixAs({"login"}, QString(), QString());
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("TARNIX_API_KEY") && !run.err.contains("E-mail"), run.err.constData());
    }

    void exitCodes_followTheHelp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("extra argument") << QStringList{"builds", "failed"} << "TARNIX_TOKEN" << 2;
        QTest::newRow("no JSON from login") << QStringList{"login", "--json"} << "TARNIX_TOKEN" << 2;
        QTest::newRow("unknown JSON field") << QStringList{"builds", "--json=key,colour"} << "TARNIX_TOKEN" << 2;
        QTest::newRow("changes, deleted API key") << QStringList{"changes", "somekey"} << "deleted" << 3;
        QTest::newRow("bad --timeout") << QStringList{"logs", "KEY", "--follow", "--timeout", "soon"} << "TARNIX_TOKEN"
                                       << 2;
    }

    void exitCodes_followTheHelp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, credential);
        QFETCH(int, exitCode);
        QString variable = QStringLiteral("TARNIX_TOKEN");
        QString value = m_token;
        if (credential == u"deleted") {
            const auto created = QCoro::waitFor(ProfileServices::createApiKey());
            QVERIFY(!created.error && *created.data);
            value = **created.data;
            QVERIFY(!QCoro::waitFor(ProfileServices::deleteApiKey(value.left(8))).error);
            variable = QStringLiteral("TARNIX_API_KEY");
        }
        QTemporaryDir folder;
        QProcess process;
        process.setWorkingDirectory(folder.path());
        start(process, arguments, environment(variable, value));
        const Run run = finish(process);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.err.isEmpty());
    }

    void stop_ofAStoppedBuild_succeeds()
    {
        ProjectFixture project;
        writeProject(project);
        const QString key = keyOf(tarnix({"build", project.folder(), "--type", "configuration", "--json"}));
        QVERIFY(!key.isEmpty());
        QCOMPARE(tarnix({"stop", key}).exitCode, 0);
        const Run again = tarnix({"stop", key, "--json"});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.json().object().value("status").toString(), QStringLiteral("stopped"));
    }

    void json_isAContract()
    {
        const QString adHoc = succeededAdHocBuild();
        QVERIFY(!adHoc.isEmpty());
        const QJsonObject status = tarnix({"status", adHoc, "--json"}).json().object();
        QCOMPARE(status.value("build_type").toString(), QStringLiteral("ad-hoc"));
        QVERIFY(status.value("url").toString().endsWith("/api/v1/builds/" + adHoc + "/"));
        const Run selected = tarnix({"status", adHoc, "--json", "key,status"});
        QCOMPARE(selected.json().object().keys(), (QStringList{"key", "status"}));
        const Run log = tarnix({"logs", adHoc, "--json"});
        QCOMPARE(log.exitCode, 0);
        const QList<QByteArray> lines = log.out.trimmed().split('\n');
        QVERIFY(lines.size() > 1);
        for (const QByteArray &line : lines)
            QVERIFY2(QJsonDocument::fromJson(line).object().contains("text"), line.constData());
        for (const QJsonValue &build : tarnix({"builds", "--json"}).json().array()) {
            if (build["status"].toString() == u"failed")
                QVERIFY2(!build["error_message"].toString().isEmpty(), QJsonDocument(build.toObject()).toJson());
        }
    }

    void settings_thatNameNothing_failWithTheValidOnes_data()
    {
        QTest::addColumn<QByteArray>("projectFile");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("listed");
        QTest::newRow(".tarnix flutter") << QByteArray("flutter=3.99.0\n") << QStringList{} << QByteArray("3.24.5");
        QTest::newRow(".tarnix mode") << QByteArray("mode=relase\n") << QStringList{} << QByteArray("release");
        QTest::newRow("--flutter") << QByteArray() << QStringList{"--flutter", "9.9.9"} << QByteArray("3.24.5");
    }

    void settings_thatNameNothing_failWithTheValidOnes()
    {
        QFETCH(QByteArray, projectFile);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, listed);
        ProjectFixture project;
        writeProject(project);
        if (!projectFile.isEmpty())
            ProjectFixture::writeFile(project.inProject(".tarnix"), projectFile);
        for (const QString &mode : {QStringLiteral("--dry-run"), QStringLiteral("--wait")}) {
            const int builds = buildCount();
            const Run run =
                tarnix(QStringList{"build", project.folder(), "--type", "development", "--app", m_demoApplication, mode}
                       + options);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(listed), run.err.constData());
            QCOMPARE(buildCount(), builds);
        }
    }

    void dryRun_needsNoCredentialNorNetwork()
    {
        ProjectFixture project;
        writeProject(project);
        QProcessEnvironment variables = environment(QString(), QString());
        variables.insert("TARNIX_BASE_URL", "http://127.0.0.1:1");
        QProcess process;
        start(process, {"build", project.folder(), "--dry-run", "--mode", "debug", "--json"}, variables);
        const Run run = finish(process);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QJsonObject settings = run.json().object().value("settings").toObject();
        QCOMPARE(settings.value("mode").toString(), QStringLiteral("debug"));
        QCOMPARE(settings.value("flutter_version").toString(), QStringLiteral("3.24.5"));
        QCOMPARE(settings.value("flutter_version_source").toString(), QStringLiteral("tarnix-file"));
    }

    void completion_offersFromTheCommandTable_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("offered");
        QTest::newRow("--type after --service") << "tarnix --service http://127.0.0.1:8000 build --ty"
                                                << "--type";
        QTest::newRow("type values") << "tarnix build --type ad"
                                     << "ad-hoc";
        QTest::newRow("ipa --output") << "tarnix ipa KEY --out"
                                      << "--output";
        QTest::newRow("commands") << "tarnix flu"
                                  << "flutter-versions";
    }

    void completion_offersFromTheCommandTable()
    {
        QFETCH(QString, line);
        QFETCH(QString, offered);
        if (const QString lack = SystemTraits::withoutShellScripts(); !lack.isEmpty())
            QSKIP(qPrintable(lack));
        // The bash script as installed, run by bash as a TAB would.
        const Run script = tarnix({"completion", "bash"});
        QCOMPARE(script.exitCode, 0);
        QTemporaryDir folder;
        QVERIFY(QFile::link(QStringLiteral(TARNIX_CLI_PATH), folder.filePath("tarnix")));
        const QString program = QString::fromUtf8(script.out)
                                + QStringLiteral("\nCOMP_WORDS=(%1)\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                                 "_tarnix\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n")
                                      .arg(line);
        QProcess bash;
        QProcessEnvironment variables = environment(QString(), QString());
        variables.insert("PATH", folder.path() + u':' + variables.value("PATH"));
        bash.setProcessEnvironment(variables);
        bash.start("bash", {"-c", program});
        QVERIFY(bash.waitForFinished(20000));
        const QStringList candidates = QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n');
        QVERIFY2(candidates.contains(offered), qPrintable(candidates.join(u' ')));
    }

    void usageErrors_exitTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"fly"};
        QTest::newRow("unknown option") << QStringList{"builds", "--fast"};
        QTest::newRow("no key") << QStringList{"status"};
        QTest::newRow("unknown build type") << QStringList{"build", ".", "--type", "weekly"};
        QTest::newRow("service not http") << QStringList{"builds", "--service", "file:///etc"};
    }

    void usageErrors_exitTwo()
    {
        QFETCH(QStringList, arguments);
        ProjectFixture project;
        writeProject(project);
        QProcess process;
        process.setWorkingDirectory(project.folder());
        start(process, arguments, environment("TARNIX_TOKEN", m_token));
        const Run run = finish(process);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTarnixCli)
#include "tst_tarnix_cli.moc"
