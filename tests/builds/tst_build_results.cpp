// The results of finished builds against the local service: the IPA address, the
// code and the patch written into the project folder, and the patch applied
// with git.

#include "builds/results/build_results.h"
#include "builds/build_services.h"
#include "commons/http/api_request.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "local_service.h"
#include "project_changes.h"
#include "user/token_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The same contents go into the uploaded archive and into the local folders, which is why the
// service's patch fits them. Keep pubspec.yaml first: applyPatch_withoutGit compares the file on
// disk with projectFiles.first().
const QList<QPair<QString, QByteArray>> projectFiles{{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"},
                                                     {"lib/main.dart", "void main() {}\n"}};

// Runs the event loop until the coroutine has ended and hands back its result. Network replies and
// timers are therefore served while a test function stands still at this call.
template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

// A missing or unreadable file gives the same empty array as an empty file. The tests compare with
// content that is not empty, so a file that was not written still fails them.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asks again and again for up to 20 seconds and gives false when the time is over. A failed
// request counts as "not yet". Only the status at the moment of asking is seen, so wait for one in
// which the build stays.
bool reachesStatus(const QString &key, const QString &statusCode)
{
    return QTest::qWaitFor(
        [&] {
            const auto build = wait(BuildServices::fetchBuild(key));
            return !build.error && build.data->statusCode == statusCode;
        },
        20000);
}

} // namespace

// Makes std::optional<bool> usable as a column of test data. The applyPatch table needs its third
// state, the empty one, for a dialog that was dismissed without an answer.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestBuildResults : public QObject {
    Q_OBJECT

private:
    // One service process for the whole run: it starts with the test object, and the build stopped
    // in initTestCase is still there for the later tests.
    LocalService m_service{{"--speed", "20"}};
    // Replaced before each test by init(), so recorded toasts, dialogs and folder questions start
    // out empty and exact counts can be compared.
    std::unique_ptr<FakePlatform> m_platform;
    QTemporaryDir m_work;
    QString m_token;
    QString m_stoppedConfiguration; // a build of the project above, stopped with changes
    // Owns the folders whose bare paths projectFolder() returns. A QTemporaryDir deletes its
    // folder when it is destroyed, so they are kept until the test object goes.
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;

    // Gives the first build that matches creator, type and status exactly; the type is "ad hoc"
    // with a space here. Without a match qFatal ends the run, because QVERIFY cannot be used in a
    // function that returns a value.
    Build demoBuild(const QString &type, const QString &statusCode)
    {
        const auto builds = wait(BuildServices::getBuilds());
        for (const Build &build : *builds.data) {
            if (build.creator == u"demo" && build.buildType == type && build.statusCode == statusCode)
                return build;
        }
        qFatal("no demo build of that kind");
    }

    // A project folder as it was uploaded, with `pubspec` in place of its own.
    QString projectFolder(const std::optional<QByteArray> &pubspec = {})
    {
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        const QDir folder(m_folders.back()->path());
        // Name and content are taken as copies, so putting another pubspec in place does not touch
        // the shared list.
        for (auto [name, content] : projectFiles) {
            // QFile does not create folders. For lib/main.dart this makes "lib"; for pubspec.yaml
            // the path is ".", which exists already.
            folder.mkpath(QFileInfo(name).path());
            QFile file(folder.filePath(name));
            if (name == u"pubspec.yaml" && pubspec)
                content = *pubspec;
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                qFatal("cannot write the project");
        }
        return folder.path();
    }

    // Title and message are joined, so a test can name the text without knowing which of the two
    // carries it.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const Toast &toast : m_platform->toasts->toasts)
            texts.append(toast.title + toast.message);
        return texts;
    }

    // Results whose patch of the stopped build lies in `folder`.
    std::unique_ptr<BuildResults> withPatchIn(const QString &folder)
    {
        // Brings the page to the state in which applyPatch can start. The toast of the download is
        // cleared at the end, so what a test finds afterwards comes from applyPatch alone.
        auto results = std::make_unique<BuildResults>();
        wait(results->downloadPatch(m_stoppedConfiguration, folder));
        if (results->patchStatus() != PatchStatus::downloaded)
            qFatal("the patch did not come down");
        m_platform->toasts->toasts.clear();
        return results;
    }

private slots:
    void initTestCase()
    {
        // When the service did not start, its own output becomes the failure message. Its address
        // has to be in the environment before the first request below.
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        const auto token = wait(TokenManager::generateNewToken("demo@tarnix.local", "tarnix-demo"));
        QVERIFY(!token.error);
        m_token = token.data->token;

        const QString archive = m_work.filePath("app.zip");
        QVERIFY(writeZip(archive, projectFiles));
        // The token has to be registered before buildStart, which is sent in the name of the
        // signed-in user.
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{m_token}));
        const auto started = wait(BuildServices::buildStart(
            {.buildType = "configuration", .flutterVersion = "3.24.5", .mode = "debug", .archivePath = archive}));
        QVERIFY(!started.error);
        m_stoppedConfiguration = *started.data->key;
        // The stop is sent once the build has reached "config", and the tests begin only after it
        // has become "stopped". An accepted stop request alone would not show that this state has
        // been reached.
        QVERIFY(reachesStatus(m_stoppedConfiguration, "config"));
        QVERIFY(!wait(BuildServices::buildStop(m_stoppedConfiguration)).error);
        QVERIFY(reachesStatus(m_stoppedConfiguration, "stopped"));
    }

    void init()
    {
        // The new platform is constructed before the old one is destroyed, since the assignment
        // comes after make_unique. The token is registered again once the platform has been
        // renewed.
        m_platform = std::make_unique<FakePlatform>();
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{m_token}));
    }

    void fetchIPA_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("hasAddress");
        QTest::newRow("succeeded ad hoc") << "ad hoc"
                                          << "succeeded" << true;
        QTest::newRow("failed development, refused by the service") << "development"
                                                                    << "failed" << false;
    }

    void fetchIPA()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(bool, hasAddress);
        DevLogCapture log;
        BuildResults results;
        // The Build returned by demoBuild is a temporary. It lives until the end of this full
        // statement, and wait() finishes within it, so the key stays valid for the whole request.
        wait(results.fetchIPA(*demoBuild(type, status).key));
        QCOMPARE(results.ipaAddress().has_value(), hasAddress);
        if (hasAddress) {
            const QUrl address(*results.ipaAddress());
            QVERIFY(results.ipaAddress()->startsWith(m_service.address() + "/media/ipa/"));
            // The signed query grants the download: it stays out of the log.
            QVERIFY(address.hasQuery());
            // The address is still logged, but cut before the question mark; the next line makes
            // sure that the query does not turn up anywhere else in the captured log.
            QVERIFY(log.contains("response.data " + address.toString(QUrl::RemoveQuery)));
            QVERIFY(!log.joined().contains(address.query()));
        }
    }

    void codeAndPatch_landInTheFolder_asTheServiceSentThem()
    {
        const QString folder = projectFolder();
        DevLogCapture log;
        BuildResults results;
        wait(results.downloadCode(m_stoppedConfiguration, folder));
        wait(results.downloadPatch(m_stoppedConfiguration, folder));

        // Both results are fetched a second time, past BuildResults, and give the bytes the files
        // must match exactly.
        const auto code = wait(APIRequest::getRaw("api/v1/builds/" + m_stoppedConfiguration + "/result/"));
        const auto patch = wait(APIRequest::getRaw("api/v1/builds/" + m_stoppedConfiguration + "/patch/"));
        // A zip archive begins with these four bytes. Without this check, an error text served
        // both times would pass the comparison below.
        QVERIFY(code.data->body.startsWith("PK\x03\x04"));
        QCOMPARE(readAll(folder + "/source.zip"), code.data->body);
        QCOMPARE(readAll(folder + "/tarnix.patch"), patch.data->body);
        QCOMPARE(results.codeDownloadStatus(), CodeDownloadStatus::downloaded);
        QCOMPARE(results.patchStatus(), PatchStatus::downloaded);
        QCOMPARE(results.patchFilePath(), std::optional(folder + "/tarnix.patch"));
        QCOMPARE(toastTexts(), QStringList({"Code downloaded in source.zip", "Patch downloaded"}));
        for (const QString &line :
             {QString("Download code"), QString("download patch"), "patchFilePath: " + folder + "/tarnix.patch"})
            QVERIFY2(log.contains(line), qPrintable(line));
    }

    void downloadCode_secondPress_isIgnoredWhileRunningAndAfterSuccess()
    {
        const QString folder = projectFolder();
        BuildResults results;
        bool firstEnded = false;
        // A QCoro task starts running when it is called and returns at its first suspension. That
        // is why the status is already "downloading" on the next line, although nothing has been
        // awaited.
        QCoro::connect(results.downloadCode(m_stoppedConfiguration, folder), this, [&] { firstEnded = true; });
        QCOMPARE(results.codeDownloadStatus(), CodeDownloadStatus::downloading);
        // The second call ends at once while the first is still under way, which the unset
        // firstEnded shows. It neither starts another download nor waits for the running one.
        wait(results.downloadCode(m_stoppedConfiguration, folder));
        QVERIFY(!firstEnded);
        QVERIFY(QTest::qWaitFor([&] { return firstEnded; }));
        // A third call after success does nothing either: the single toast below stands for all
        // three calls.
        wait(results.downloadCode(m_stoppedConfiguration, folder));
        QCOMPARE(results.codeDownloadStatus(), CodeDownloadStatus::downloaded);
        QCOMPARE(toastTexts(), QStringList{"Code downloaded in source.zip"});
    }

    void downloads_ofABuildWithoutResults_data()
    {
        QTest::addColumn<bool>("patch");
        QTest::addColumn<QString>("toast");
        // The two downloads differ after a refusal. The patch ends in errorDownload, while the
        // code goes back to "nothing", the state from which a download can start.
        QTest::newRow("patch: final") << true << "Error: There is no patch for this build.";
        QTest::newRow("code: may be tried again") << false << "Error: There is no result for this build.";
    }

    void downloads_ofABuildWithoutResults()
    {
        QFETCH(bool, patch);
        QFETCH(QString, toast);
        const QString folder = projectFolder();
        const QString key = *demoBuild("ad hoc", "succeeded").key;
        BuildResults results;
        wait(patch ? results.downloadPatch(key, folder) : results.downloadCode(key, folder));
        QCOMPARE(toastTexts(), QStringList{toast});
        QCOMPARE(m_platform->toasts->toasts.first().kind, Toast::Kind::plain);
        QCOMPARE(results.patchStatus(), patch ? PatchStatus::errorDownload : PatchStatus::nothing);
        QCOMPARE(results.codeDownloadStatus(), CodeDownloadStatus::nothing);
        // A refused download must leave no file behind, not even an empty one or one holding the
        // service's error text.
        QVERIFY(!QFile::exists(folder + "/tarnix.patch") && !QFile::exists(folder + "/source.zip"));
    }

    void applyPatch_showsGitsSummary_andAppliesOnlyOnConfirm_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<PatchStatus>("status");
        QTest::newRow("confirmed") << std::optional(true) << PatchStatus::applied;
        QTest::newRow("cancelled") << std::optional(false) << PatchStatus::downloaded;
        // Closing the dialog without an answer counts like cancelling: the status stays
        // "downloaded", as it was before the call.
        QTest::newRow("dismissed") << std::optional<bool>() << PatchStatus::downloaded;
    }

    void applyPatch_showsGitsSummary_andAppliesOnlyOnConfirm()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(PatchStatus, status);
        const QString folder = projectFolder();
        const auto results = withPatchIn(folder);
        DevLogCapture log;
        // The answer has to be set before applyPatch, which asks its question while it runs.
        m_platform->dialogs->setNextAnswer(answer);

        wait(results->applyPatch());

        QCOMPARE(results->patchStatus(), status);
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        const ConfirmationRequest &question = m_platform->dialogs->requests.first();
        QCOMPARE(question.title, QStringLiteral("Apply the patch"));
        QVERIFY2(question.content.contains("pubspec.yaml") && question.content.contains("1 file changed"),
                 qPrintable(question.content));
        const bool applied = status == PatchStatus::applied;
        // The status alone would not prove that git ran. The line added by the patch must be in
        // the file after a confirmation, and must be missing after a cancelled or dismissed
        // dialog.
        QCOMPARE(readAll(folder + "/pubspec.yaml").contains("configured on a Tarnix machine"), applied);
        QCOMPARE(toastTexts(), applied ? QStringList{"Patch applied"} : QStringList());
        QVERIFY(log.contains("apply patch"));
        QCOMPARE(log.contains("Patch applied"), applied);
    }

    void applyPatch_thatDoesNotApply_showsGitsMessage_andChangesNothing()
    {
        // The patch was made against "name: app" and version 1.0.0+1, so git finds none of the
        // lines it expects. The download itself still succeeds, since it does not look at the
        // project.
        const QByteArray otherPubspec = "name: other\nversion: 9.9.9+9\n";
        const QString folder = projectFolder(otherPubspec);
        const auto results = withPatchIn(folder);

        wait(results->applyPatch());

        QCOMPARE(results->patchStatus(), PatchStatus::errorApply);
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        const ConfirmationRequest &refusal = m_platform->dialogs->requests.first();
        QCOMPARE(refusal.title, QStringLiteral("The patch cannot be applied"));
        // This dialog only informs and offers no choice. Git's message is shown here, and no toast
        // is raised in addition.
        QVERIFY(refusal.noSelection);
        QVERIFY2(refusal.content.contains("error:") && refusal.content.contains("pubspec.yaml"),
                 qPrintable(refusal.content));
        QCOMPARE(readAll(folder + "/pubspec.yaml"), otherPubspec);
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        wait(results->applyPatch()); // final for the page
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
    }

    void applyPatch_withoutGit_saysWhy_inAnErrorToast()
    {
        const QString folder = projectFolder();
        const auto results = withPatchIn(folder);
        // The old search path is put back right after applyPatch and before the first check. A
        // failing check leaves the function, and the tests that follow would then have to do
        // without git.
        const QByteArray path = qgetenv("PATH");
        // An empty folder hides git more reliably than removing the variable, because a system may
        // fall back on a default search path when PATH is not set.
        QTemporaryDir emptyFolder;
        qputenv("PATH", emptyFolder.path().toUtf8());
        wait(results->applyPatch());
        qputenv("PATH", path);

        QCOMPARE(results->patchStatus(), PatchStatus::errorApply);
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        // Git that cannot be started is reported as a toast of the error kind and without a
        // dialog, unlike a patch that git refuses.
        QCOMPARE(m_platform->toasts->toasts.first().kind, Toast::Kind::error);
        QVERIFY(m_platform->toasts->toasts.first().message.startsWith("Error: "));
        QVERIFY(m_platform->dialogs->requests.isEmpty());
        QCOMPARE(readAll(folder + "/pubspec.yaml"), projectFiles.first().second);
    }

    void destinationFolder_asksOnlyWithoutProjectFolder_andOnlyOnce()
    {
        BuildResults results;
        QCOMPARE(wait(results.destinationFolder(QString("/project"))), std::optional<QString>("/project"));
        QVERIFY(m_platform->files->titles.isEmpty());

        // No answer here also shows that the "/project" given above was not remembered. The
        // cancelled question is not remembered either, so the next call asks again.
        QCOMPARE(wait(results.destinationFolder({})), std::nullopt); // cancelled
        m_platform->files->setNextFolder(QString("/chosen"));
        QCOMPARE(wait(results.destinationFolder({})), std::optional<QString>("/chosen"));
        QCOMPARE(wait(results.destinationFolder({})), std::optional<QString>("/chosen"));
        // Two titles for four calls: the cancelled question and the one answered with "/chosen".
        // The call with a project folder and the last one, which reuses the choice, did not ask.
        QCOMPARE(m_platform->files->titles,
                 QStringList(2, QStringLiteral("Choose the folder for the code and the patch")));
    }
};

QTEST_GUILESS_MAIN(TestBuildResults)
#include "tst_build_results.moc"
