// The start form's view model against the local service: a start from folder to
// build page, the publication question, refusals, cancelling, and the page going
// away mid-start. The service records the parts of each upload as received.

#include "app/app_router.h"
#include "apple_development/application_services.h"
#include "apple_holders.h"
#include "builds/archive/project_packer.h"
#include "builds/build_detail_route_args.h"
#include "builds/build_services.h"
#include "builds/view_models/builds_view_model.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "local_service.h"
#include "project_fixture.h"
#include "system_traits.h"
#include "user/token_model.h"
#include "user/view_models/login_view_model.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

namespace {

// The version is given as in pubspec.yaml: "1.2.3+7" is read by the form as app version 1.2.3 and
// build number 7.
QByteArray pubspec(const QString &version)
{
    return "name: demo_app\nversion: " + version.toUtf8() + "\n";
}

// A Flutter project whose .tarnix picks an offered version, so no local Flutter is asked.
void writeProject(ProjectFixture &project, const QByteArray &tarnix = {})
{
    ProjectFixture::writeFile(project.inProject("pubspec.yaml"), pubspec("1.2.3+7"));
    ProjectFixture::writeFile(project.inProject("lib/main.dart"), ProjectFixture::text(4000));
    ProjectFixture::writeFile(project.inProject("ios/Runner/Info.plist"), ProjectFixture::text(800));
    // Build output that must not be sent: the dropped folder test expects the packed names without
    // "build".
    ProjectFixture::writeFile(project.inProject("build/app.dill"), ProjectFixture::randomBytes(1000));
    // Extra settings follow the version line as they are, so the caller ends each of them with a
    // newline.
    ProjectFixture::writeFile(project.inProject(".tarnix"), "flutter=3.24.5\n" + tarnix);
}

// Keeps the order in which the parts were received, which the upload test compares.
QStringList partNames(const QJsonArray &parts)
{
    QStringList names;
    for (const QJsonValue &part : parts)
        names.append(part.toObject().value(u"name").toString());
    return names;
}

// Returns the first part with this name. A missing part and one with an empty value both give an
// empty string; partNames() tells them apart.
QString partValue(const QJsonArray &parts, const QString &name)
{
    for (const QJsonValue &part : parts) {
        if (part.toObject().value(u"name") == name)
            return part.toObject().value(u"value").toString();
    }
    return {};
}

int buildCount()
{
    const auto builds = QCoro::waitFor(BuildServices::getBuilds());
    // -1 is a number no real list can have, so a failed request is not mistaken for an empty list.
    return builds.error ? -1 : int(builds.data->size());
}

} // namespace

// One service process serves the whole class, so builds and publications add up from test to test.
// Tests therefore compare counts with those taken just before the start, while init() renews the
// fakes, signs in again, resets the pages and drops the recorded upload.
class TestBuildStartFlow : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is started before the holders and outlives them when the members are
    // destroyed in reverse order.
    LocalService m_service{{"--speed", "50", "--record-uploads"}};
    std::unique_ptr<FakePlatform> m_platform;
    // Holds the signed-in user's data, such as the applications each form is built on, so it must
    // outlive the forms made from it.
    std::unique_ptr<AppleHolders> m_holders;
    QStringList m_reported; // what the start reported outside the fields

    AppRouter &router() { return locator().get<AppRouter>(); }
    // A reference to the router's own list, not a snapshot: a size to compare with later has to be
    // copied out first.
    const QList<AppRouter::Entry> &buildsStack() { return router().sectionStack(Section::builds); }
    BuildsViewModel::ErrorReporter reporter()
    {
        // Captures the test object, which outlives any form, so a start that ends after its form
        // is gone can still report.
        return [this](const QString &message) { m_reported.append(message); };
    }

    QJsonArray lastUpload()
    {
        QFile file(QDir(m_service.dataFolder()).filePath("last-build-upload.json"));
        // No file means nothing was uploaded since forgetLastUpload(), and the empty array is what
        // tests check for that.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }
    // Needed before a start that is expected to send nothing, since the service's file from an
    // earlier upload would otherwise still be there.
    void forgetLastUpload() { QFile::remove(QDir(m_service.dataFolder()).filePath("last-build-upload.json")); }

    // A form for `project`, its folder chosen and read.
    std::unique_ptr<BuildsViewModel> openForm(ProjectFixture &project)
    {
        auto form = std::make_unique<BuildsViewModel>(m_holders->applications);
        // The version in .tarnix is taken when it is offered, so the list has to arrive before the
        // folder is opened. This helper returns a value and cannot use QTRY_VERIFY, which returns
        // nothing on failure; it warns instead.
        if (!QTest::qWaitFor([&] { return form->values().flutterVersions().has_value(); }))
            qWarning("no Flutter versions");
        m_platform->files->setNextFolder(project.folder());
        QCoro::waitFor(form->openFolder());
        return form;
    }

    // Relies on init() having waited for the applications. The reference points into the holder's
    // list and is valid as long as that list stays in place.
    const Application &demoApplication() { return m_holders->applications.applications()->first(); }

    // A publication of the demo application with `buildNumber`.
    void preparePublication(BuildsViewModel &form, const QString &buildNumber)
    {
        // Build types other than configuration require an application, so the two are set
        // together.
        form.setSelectedBuildType("publication");
        form.setSelectedApplication(demoApplication());
        form.setText(BuildsViewModel::TextField::buildNumber, buildNumber);
    }

private slots:
    void initTestCase()
    {
        // A failure here ends the run before any test, rather than letting each one time out
        // against a dead service.
        QVERIFY(m_service.isRunning());
        // Set before init() creates the first holders and signs in, so that requests go to the
        // local service from the start.
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        qputenv("PATH", "/nonexistent"); // no local Flutter: the version comes from the project
    }

    void init()
    {
        locator().reset();
        m_platform = std::make_unique<FakePlatform>();
        m_holders = std::make_unique<AppleHolders>();
        LoginViewModel login(m_holders->users);
        login.email = "demo@tarnix.local";
        login.password = "tarnix-demo";
        QCoro::waitFor(login.onLogin([] {}));
        // The applications are loaded after the login, beyond what waitFor covers, so the loop
        // runs until they are there and nothing is loading any more.
        QTRY_VERIFY(m_holders->applications.applications() && !m_holders->applications.loading());
        // Pages opened by the previous test are dropped. Afterwards the builds section is back at
        // its list, which the tests of refused starts expect to find on top.
        router().replaceAll({Route::HomeRoute});
        m_reported.clear();
        forgetLastUpload();
    }

    void start_uploadsTheFieldsInOrder_opensTheBuild_andDeletesTheArchive()
    {
        ProjectFixture project;
        // The two ports differ on purpose: 8080 is the local one and 2222 the one the tunnel
        // listens on, so swapping them would show below.
        writeProject(project, "tunnel-port=8080\ntunnel-remote-port=2222\n");
        auto form = openForm(project);
        QCOMPARE(form->values().folder, std::optional(project.folder()));
        QVERIFY(*form->sshTunnelExpanded()); // the project file set a tunnel: it is shown
        QCOMPARE(form->tunnelPreview()->listeningPort(), 2222);

        DevLogCapture log;
        // Returns when the whole start is over, from packing to opening the page, so the checks
        // below need no further waiting.
        QCoro::waitFor(form->startBuild(reporter()));

        QVERIFY(m_reported.isEmpty());
        QVERIFY(!form->errors());
        QVERIFY(!form->loading());
        const QJsonArray parts = lastUpload();
        // The whole list is compared, so an extra, missing or moved part fails. The tunnel
        // settings are not among the parts; they reach the build page through its route arguments.
        QCOMPARE(partNames(parts), (QStringList{"fields", "build_type", "flutter_version", "app_version",
                                                "build_number", "mode", "target", "source"}));
        // The project file sets no build type, so this is the form's default.
        QCOMPARE(partValue(parts, "build_type"), QStringLiteral("configuration"));
        QCOMPARE(partValue(parts, "app_version"), QStringLiteral("1.2.3"));
        QCOMPARE(partValue(parts, "build_number"), QStringLiteral("7"));
        QCOMPARE(partValue(parts, "target"), QStringLiteral("lib/main.dart"));
        // The archive is made beside the user's files and has to be gone after a successful start
        // as well as after a failed one.
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
        QVERIFY(log.contains("Zip file deleted."));

        QCOMPARE(buildsStack().last().route, Route::BuildDetailRoute);
        const auto arguments = buildsStack().last().arguments.value<BuildDetailRouteArgs>();
        QCOMPARE(arguments.buildObj.projectFolder, std::optional(project.folder()));
        QCOMPARE(arguments.buildObj.statusCode, std::optional<QString>("in_progress"));
        QVERIFY(!arguments.previewFromList);
        // The host is not set in the project file, so "localhost" is the default.
        QCOMPARE(arguments.tunnelInformation->port, 8080);
        QCOMPARE(arguments.tunnelInformation->host, QStringLiteral("localhost"));
        QCOMPARE(arguments.tunnelInformation->remotePort, std::optional<int>(2222));
    }

    void doublePress_startsOneBuild()
    {
        ProjectFixture project;
        writeProject(project);
        auto form = openForm(project);
        const int buildsBefore = buildCount();
        const qsizetype pagesBefore = buildsStack().size();

        // Runs up to its first suspension and stays pending, so the second call meets a start
        // already under way.
        auto first = form->startBuild(reporter());
        auto second = form->startBuild(reporter());
        // The second task is awaited first: it has to end by itself, without starting a build of
        // its own.
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));

        QCOMPARE(buildCount(), buildsBefore + 1);
        // One build page as well as one build: the ignored press must not open the page a second
        // time.
        QCOMPARE(buildsStack().size(), pagesBefore + 1);
        QVERIFY(!form->loading());
    }

    void start_withSaveSettings_writesTheProjectFileInPlaceOfALink()
    {
        ProjectFixture project;
        writeProject(project);
        auto form = openForm(project);
        // A cloned project may ship its project file as a link to another file of the user.
        ProjectFixture::writeFile(project.outside("precious.txt"), "keep me");
        // Swapped after openForm(), so the form has already read the real project file and the
        // link matters for writing alone.
        QFile::remove(project.inProject(".tarnix"));
        ProjectFixture::makeLink(project.inProject(".tarnix"), project.outside("precious.txt"));
        // Differs from the project's 3.24.5, so finding it in the file shows that the form's
        // current values were saved.
        form->setFlutterVersionText("3.22.3");
        form->setDotTarnix(true);

        QCoro::waitFor(form->startBuild(reporter()));

        QVERIFY(m_reported.isEmpty());
        QFile precious(project.outside("precious.txt"));
        QVERIFY(precious.open(QIODevice::ReadOnly));
        // Writing through the link would have overwritten this file. The link itself must be
        // replaced and its target left as it was.
        QCOMPARE(precious.readAll(), QByteArray("keep me"));
        QVERIFY(!QFileInfo(project.inProject(".tarnix")).isSymLink());
        QFile written(project.inProject(".tarnix"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("flutter=3.22.3\n"));
        QCOMPARE(partValue(lastUpload(), "flutter_version"), QStringLiteral("3.22.3"));
    }

    void publication_asksWhenTheBuildNumberIsNotAboveThePublishedOne_data()
    {
        QTest::addColumn<QString>("buildNumber");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("started");
        // The service's last publication of the demo application is brought to 12 first.
        QTest::newRow("12 over 12, Cancel") << "12" << std::optional<bool>(false) << true << false;
        QTest::newRow("12 over 12, dialog dismissed") << "12" << std::optional<bool>() << true << false;
        QTest::newRow("12 over 12, Continue") << "12" << std::optional<bool>(true) << true << true;
        // Without a number there is nothing to compare, so no question comes up. The queued answer
        // is a refusal, so asking anyway would stop the start and fail the row.
        QTest::newRow("empty build number") << "" << std::optional<bool>(false) << false << true;
        // Kept last: once a build with number 13 succeeds, the service no longer has 12 as its
        // last publication, which the rows above rely on.
        QTest::newRow("13 over 12") << "13" << std::optional<bool>(false) << false << true;
    }

    void publication_asksWhenTheBuildNumberIsNotAboveThePublishedOne()
    {
        QFETCH(QString, buildNumber);
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, asked);
        QFETCH(bool, started);
        ProjectFixture project;
        writeProject(project);
        auto form = openForm(project);
        const auto published = QCoro::waitFor(ApplicationServices::getApplicationBuildNumber(demoApplication().key));
        // The service keeps its publications between rows, so this runs for the first row, or for
        // whichever row is run alone, and is skipped once 12 is reached.
        if (published.data && *published.data < 12) {
            // 12 over the demo's 11 asks nothing; once it succeeds the last published number is 12.
            preparePublication(*form, "12");
            QCoro::waitFor(form->startBuild(reporter()));
            // The list of requests must still be empty here, because the check further down counts
            // the questions of the second start.
            QVERIFY(m_platform->dialogs->requests.isEmpty());
            const QString key = *buildsStack().last().arguments.value<BuildDetailRouteArgs>().buildObj.key;
            // A publication counts for the comparison once its build has succeeded, so the test
            // polls the service until then.
            QTRY_COMPARE_WITH_TIMEOUT(QCoro::waitFor(BuildServices::fetchBuild(key)).data->statusCode,
                                      std::optional<QString>("succeeded"), 20000);
            // Otherwise the upload of this preparing start would be taken for one of the start
            // under test.
            forgetLastUpload();
        }
        // Taken after the preparing start, which opened a build page of its own.
        const qsizetype pagesBefore = buildsStack().size();

        preparePublication(*form, buildNumber);
        m_platform->dialogs->setNextAnswer(answer);
        QCoro::waitFor(form->startBuild(reporter()));

        QCOMPARE(m_platform->dialogs->requests.size(), asked ? 1 : 0);
        if (asked) {
            const ConfirmationRequest &question = m_platform->dialogs->requests.first();
            QCOMPARE(question.title, QStringLiteral("Warning Build Number"));
            // The rows that ask all use build number 12, so the text can be fixed. The first
            // number is the form's, the second the service's.
            QCOMPARE(question.content,
                     QStringLiteral("You have specified 12 as build number but you have already made a publication "
                                    "build with number 12. To change it, either modify the \"Build number\" field or "
                                    "modify it in pubspec.yaml. Do you want to continue anyway?"));
            QCOMPARE(question.cancelText, QStringLiteral("Cancel"));
            QCOMPARE(question.confirmText, QStringLiteral("Continue"));
        }
        QCOMPARE(buildsStack().size(), pagesBefore + (started ? 1 : 0));
        QCOMPARE(lastUpload().isEmpty(), !started);
        // Holds for both outcomes: a refused question must leave no archive either.
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
        QVERIFY(!form->loading());
        QCOMPARE(form->values().buildNumber, buildNumber); // the form as it was
    }

    void refusedStart_showsTheServiceTexts_underTheFields()
    {
        ProjectFixture project;
        writeProject(project, "minimal-ios-version=twelve\n");
        auto form = openForm(project);
        // Collapsed, the Advanced settings are not checked here: the service answers for them.
        QVERIFY(!*form->advancedSettingsExpanded());

        // The value goes out unchecked and the service refuses the build, so this path covers a
        // start that fails after packing.
        QCoro::waitFor(form->startBuild(reporter()));

        QVERIFY(form->errors().has_value());
        // The service's answer is placed under its own field, and the value the user typed stays
        // in the form.
        QCOMPARE(form->errors()->minSdk, std::optional<QString>("Enter a version like 12.0."));
        QVERIFY(!form->errors()->detail); // the status line is not a message for the user
        QVERIFY(m_reported.isEmpty());
        QCOMPARE(buildsStack().last().route, Route::BuildsListRoute);
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
        QVERIFY(!form->loading());
        QCOMPARE(form->values().minimalIosVersion, QStringLiteral("twelve"));

        // Opened, the same value is caught before anything is packed.
        *form->advancedSettingsExpanded() = true;
        forgetLastUpload();
        QCoro::waitFor(form->startBuild(reporter()));
        // The wording differs from the service's "Enter a version like 12.0.", which shows that
        // the client refused it this time.
        QCOMPARE(form->fieldMessages().minimalIosVersion,
                 std::optional<QString>("Please enter valid iOS version (ex: 11.0)"));
        // The messages of the previous refusal are cleared by the new start, so old and new texts
        // never stand side by side.
        QVERIFY(!form->errors());
        QVERIFY(lastUpload().isEmpty());
    }

    void startChecks_failing_sendNothing()
    {
        ProjectFixture project;
        // 70000 is above the highest port, 65535. The build type chosen below adds a second reason
        // to refuse, and the test then removes that one first.
        writeProject(project, "tunnel-port=70000\n");
        auto form = openForm(project);
        form->setSelectedBuildType("ad-hoc");

        QCoro::waitFor(form->startBuild(reporter()));

        QCOMPARE(form->errors()->application,
                 std::optional<QString>("The build types different than 'Configuration' require an application"));
        QVERIFY(!form->offersApplicationCreation()); // the user has applications
        QVERIFY(lastUpload().isEmpty());
        QVERIFY(!form->loading());

        // This type needs no application, so the start gets past that check and stops at the port.
        form->setSelectedBuildType("configuration");
        QCoro::waitFor(form->startBuild(reporter()));
        QVERIFY(!form->errors());
        QCOMPARE(form->fieldMessages().tunnelPort, std::optional<QString>("Enter a port between 1 and 65535"));
        QVERIFY(lastUpload().isEmpty());
    }

    // Files that links bring in from outside the project travel only once the user said yes;
    // links that stay inside ask nothing.
    void outsideLinks_areAskedAboutBeforePacking_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("started");
        QTest::newRow("outside, Cancel") << true << std::optional<bool>(false) << false;
        QTest::newRow("outside, dialog dismissed") << true << std::optional<bool>() << false;
        QTest::newRow("outside, Continue") << true << std::optional<bool>(true) << true;
        // The queued answer is a refusal, so a question asked here would cancel the start and fail
        // the row.
        QTest::newRow("inside: not asked") << false << std::optional<bool>(false) << true;
    }

    void outsideLinks_areAskedAboutBeforePacking()
    {
        QFETCH(bool, outside);
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, started);
        // Some systems or accounts cannot create symbolic links; the row is skipped there, with
        // the reason in the log.
        if (const QString lack = SystemTraits::withoutSymbolicLinks(); !lack.isEmpty())
            QSKIP(qPrintable(lack));
        ProjectFixture project;
        writeProject(project);
        ProjectFixture::writeFile(project.outside("shared/theme.dart"), "// theme\n");
        ProjectFixture::writeFile(project.inProject("packages/theme.dart"), "// theme\n");
        const QString target = outside ? project.outside("shared") : project.inProject("packages");
        // The link has the same place and name in each row; what differs is whether its target
        // lies in the project.
        ProjectFixture::makeLink(project.inProject("lib/theme"), target);
        auto form = openForm(project);
        const int buildsBefore = buildCount();
        m_platform->dialogs->setNextAnswer(answer);

        QCoro::waitFor(form->startBuild(reporter()));

        QCOMPARE(m_platform->dialogs->requests.size(), outside ? 1 : 0);
        if (outside) {
            const ConfirmationRequest &question = m_platform->dialogs->requests.first();
            QCOMPARE(question.title, QStringLiteral("Links leading outside the project"));
            // The question names the resolved path. The temporary folder may itself be reached
            // through a link, so the expected text is resolved in the same way.
            QVERIFY2(question.content.contains("lib/theme → " + QFileInfo(target).canonicalFilePath() + "\n"),
                     qPrintable(question.content));
        }
        QCOMPARE(buildCount(), buildsBefore + (started ? 1 : 0));
        QCOMPARE(lastUpload().isEmpty(), !started);
        QCOMPARE(buildsStack().last().route, started ? Route::BuildDetailRoute : Route::BuildsListRoute);
        // Refusing the question counts as cancelling the start, while a start that went through
        // returns to idle.
        QCOMPARE(form->progress().phase, started ? StartProgress::Phase::idle : StartProgress::Phase::cancelled);
        QVERIFY(m_reported.isEmpty());
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
        QVERIFY(!form->loading());
    }

    void localFailures_areReported_andLeaveNoArchive_data()
    {
        QTest::addColumn<QString>("blocked"); // a folder where the client expects a file
        QTest::addColumn<bool>("saveSettings");
        QTest::addColumn<QString>("message");
        // Saving is switched on here so that the project file gets written. In the other row it is
        // off, and the start goes on to read the ignore file.
        QTest::newRow("project file cannot be written")
            << ".tarnix" << true << "The .tarnix file could not be written: ";
        QTest::newRow("ignore file cannot be read") << ".tarnixignore" << false << ".tarnixignore";
    }

    void localFailures_areReported_andLeaveNoArchive()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, saveSettings);
        QFETCH(QString, message);
        ProjectFixture project;
        writeProject(project);
        auto form = openForm(project);
        // The form has already read the project, so this affects the start alone. For
        // .tarnixignore there is nothing to remove, and the failed removal does no harm.
        QFile::remove(project.inProject(blocked));
        // The folder is not empty, so it cannot be cleared away by a simple remove before writing.
        ProjectFixture::makeDirectory(project.inProject(blocked + "/inside"));
        form->setDotTarnix(saveSettings);

        QCoro::waitFor(form->startBuild(reporter()));

        // One failure gives one message, through the reporter rather than under a field.
        QCOMPARE(m_reported.size(), 1);
        QVERIFY2(m_reported.first().contains(message), qPrintable(m_reported.first()));
        QVERIFY(lastUpload().isEmpty());
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
        QVERIFY(!form->loading());
        QVERIFY(!form->picking());
    }

    void namesAlikeOnTheMac_refuseTheStart_beforeAnything()
    {
        ProjectFixture project;
        writeProject(project);
        // Two names here, one on the Mac's disk: composed and decomposed.
        ProjectFixture::writeFile(project.inProject(QStringLiteral("lib/caf\u00e9.dart")), "a");
        // "e" followed by a combining accent, where the file above has the single character
        // U+00E9. Both are displayed as "café", but their bytes differ, so they can exist side by
        // side here.
        ProjectFixture::writeFile(project.inProject(QStringLiteral("lib/cafe\u0301.dart")), "b");
        auto form = openForm(project);

        QCoro::waitFor(form->startBuild(reporter()));

        QCOMPARE(m_reported.size(), 1);
        // The decomposed name comes first, as "e" (U+0065) sorts before U+00E9.
        QVERIFY2(m_reported.first().startsWith(QStringLiteral("lib/cafe\u0301.dart and lib/caf\u00e9.dart differ only "
                                                              "in case")),
                 qPrintable(m_reported.first()));
        QVERIFY(lastUpload().isEmpty());
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
    }

    void cancel_stopsTheStart_deletesTheArchive_andKeepsTheForm_data()
    {
        QTest::addColumn<bool>("whileUploading");
        QTest::newRow("while packing") << false;
        QTest::newRow("while uploading") << true;
    }

    void cancel_stopsTheStart_deletesTheArchive_andKeepsTheForm()
    {
        QFETCH(bool, whileUploading);
        ProjectFixture project;
        writeProject(project);
        // 200 files of 200,000 bytes make about 40 MB. Random data hardly compresses, so the
        // archive stays large and the upload is slow enough as well.
        for (int index = 0; index < 200; ++index) // enough work to be caught in the middle
            ProjectFixture::writeFile(project.inProject(QStringLiteral("assets/%1.bin").arg(index)),
                                      ProjectFixture::randomBytes(200'000, quint32(index)));
        auto form = openForm(project);
        // Asked before the service is paused, since this is a request to the same service.
        const int buildsBefore = buildCount();
        const auto phase = whileUploading ? StartProgress::Phase::uploading : StartProgress::Phase::packing;
        // Cancels from inside the form's own change signal, the earliest moment the wanted state
        // can be seen. The captured locals stay valid, as the form is destroyed before the test
        // returns and the connection goes with it.
        connect(form.get(), &BuildsViewModel::changed, this, [&] {
            const StartProgress &progress = form->progress();
            // The phase must have begun its work, with a file packed or bytes sent, so that there
            // is something to stop and clean up.
            if (progress.phase == phase && (progress.packed.filesDone > 0 || progress.bytesSent > 0))
                form->cancelStart();
        });
        if (whileUploading)
            m_service.pause(); // the upload waits in the middle

        // The service is still paused while this waits, so cancelling must end the start without
        // an answer from it.
        QCoro::waitFor(form->startBuild(reporter()));
        // Must come before buildCount() below, which needs the service to answer.
        m_service.resume();

        QCOMPARE(form->progress().phase, StartProgress::Phase::cancelled);
        QCOMPARE(startProgressText(form->progress()), QStringLiteral("Cancelled: no build was started."));
        QVERIFY(m_reported.isEmpty());
        QVERIFY(!form->errors());
        QVERIFY(!form->loading());
        QVERIFY(!QFileInfo::exists(archivePath(project.folder())));
        // Matches any name containing ".app.zip", so a partly written archive under a longer name
        // would be found too.
        QCOMPARE(project.topLevelNames().filter(".app.zip").size(), 0);
        QCOMPARE(buildsStack().last().route, Route::BuildsListRoute);
        QCOMPARE(buildCount(), buildsBefore);
        // Cancelling leaves the chosen folder in place, so the user can start again at once.
        QCOMPARE(form->values().folder, std::optional(project.folder()));
    }

    void pageGone_midStart_stopsIt_deletesTheArchive_andStartsNothing_data()
    {
        QTest::addColumn<bool>("whileUploading");
        QTest::newRow("while packing") << false;
        QTest::newRow("while uploading") << true;
    }

    void pageGone_midStart_stopsIt_deletesTheArchive_andStartsNothing()
    {
        QFETCH(bool, whileUploading);
        ProjectFixture project;
        writeProject(project);
        for (int index = 0; index < 200; ++index)
            ProjectFixture::writeFile(project.inProject(QStringLiteral("assets/%1.bin").arg(index)),
                                      ProjectFixture::randomBytes(200'000, quint32(index)));
        auto form = openForm(project);
        const int buildsBefore = buildCount();
        if (whileUploading)
            m_service.pause();
        const auto phase = whileUploading ? StartProgress::Phase::uploading : StartProgress::Phase::packing;
        // The task is kept by the test rather than by the form, so it can still be awaited after
        // the form is gone.
        auto start = form->startBuild(reporter());
        // Polled from outside rather than connected to the form's signal: the form is destroyed
        // next, which must not happen while it is emitting.
        QTRY_VERIFY_WITH_TIMEOUT(form->progress().phase == phase
                                     && (form->progress().packed.filesDone > 0 || form->progress().bytesSent > 0),
                                 20000);

        // Destroys the form with the start suspended inside packing or the upload. This has to
        // stop the work, and the task may no longer use the form when it goes on.
        form.reset();
        // Resumed after the form is gone. If the upload had been left running, it could finish now
        // and start a build, which the count at the end would show.
        m_service.resume();
        QCoro::waitFor(std::move(start));

        // Retried, because the archive may be removed a little after the task has ended.
        QTRY_VERIFY(!QFileInfo::exists(archivePath(project.folder())));
        QCOMPARE(project.topLevelNames().filter(".app.zip").size(), 0);
        QVERIFY(m_reported.isEmpty());
        QCOMPARE(buildsStack().last().route, Route::BuildsListRoute);
        QCOMPARE(buildCount(), buildsBefore);
    }

    void droppedFolder_isTakenAsIfPicked()
    {
        ProjectFixture project;
        writeProject(project, "build-type=development\n");
        BuildsViewModel form(m_holders->applications);
        // The list has to be there before the drop, or the project file's 3.24.5 would not be
        // among the offered versions.
        QTRY_VERIFY(form.values().flutterVersions().has_value());

        QCoro::waitFor(form.openDroppedFolder(project.folder()));

        QCOMPARE(form.values().folder, std::optional(project.folder()));
        QCOMPARE(form.values().selectedBuildType(), QStringLiteral("development"));
        QCOMPARE(form.values().selectedFlutterVersion(), std::optional<QString>("3.24.5"));
        // The contents are worked out in the background after the folder is taken, so they may
        // arrive later than the task's end.
        QTRY_VERIFY(form.uploadContents().has_value());
        // "build" exists in the project but is left out, while the project file travels along.
        QCOMPARE(form.uploadContents()->packed, (QStringList{".tarnix", "ios", "lib", "pubspec.yaml"}));

        // A folder without pubspec.yaml asks first, as the picker does.
        ProjectFixture other;
        m_platform->dialogs->setNextAnswer(false);
        QCoro::waitFor(form.openDroppedFolder(other.folder()));
        // One request in total: the first drop, a real Flutter project, asked nothing.
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        QCOMPARE(m_platform->dialogs->requests.first().content,
                 QStringLiteral("The selected directory does not appear to be a flutter project"));
        // A refused folder leaves the earlier one in the form.
        QCOMPARE(form.values().folder, std::optional(project.folder()));
    }

    void flutterVersions_failing_toastAndAnEmptyList()
    {
        // Replaces the valid token from init() before the form is made, so the request for the
        // versions is refused.
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"not.a.token"}));
        DevLogCapture log;
        BuildsViewModel form(m_holders->applications);
        // The list gets a value after a failure too. An empty optional means still loading, an
        // empty list that nothing can be offered, so waiting for the value always comes to an end.
        QTRY_VERIFY(form.values().flutterVersions().has_value());
        QVERIFY(form.values().flutterVersions()->isEmpty());
        QVERIFY(log.contains("Flutter Version list not retrieved Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        // The user sees the service's text alone; the log line adds what was being fetched.
        QCOMPARE(m_platform->toasts->toasts.first().message, QStringLiteral("Error decoding signature."));
        QCOMPARE(m_platform->toasts->toasts.first().duration, Toast::errorDuration);
    }
};

// Runs with an event loop but without a window system; the view model is tested without its page.
QTEST_GUILESS_MAIN(TestBuildStartFlow)
#include "tst_build_start_flow.moc"
