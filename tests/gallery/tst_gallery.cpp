// The screenshot gallery: every screen and dialog of the client, reached in its
// window against the local service with its demo data. With TARNIX_GALLERY set to
// a folder, each row leaves one PNG there named after it; without, the run only
// checks that every screen is reached. TARNIX_GALLERY_SIZE is the window's size:
// "1280x800" (the default) or "minimum".

#include "app/app.h"
#include "app/application_identity.h"
#include "app/route_arguments.h"
#include "app/views/update_dialog.h"
#include "builds/build_services.h"
#include "app_version.h"
#include "commons/locator.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/platform/qt_toast_presenter.h"
#include "commons/widgets/accessibility.h"
#include "fake_platform.h"
#include "commons/widgets/expansion_tile_card.h"
#include "gallery_driver.h"
#include "local_service.h"
#include "project_changes.h"
#include "project_fixture.h"
#include "styles/theme.h"
#include "system_traits.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QMetaEnum>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

#include <algorithm>

using Route = AppRouter::Route;
using Reach = std::function<bool(GalleryDriver &)>;

namespace {

// They hold no page of their own: each leads to its section's first page.
const QSet<Route> sectionNavigators{Route::ProfileHomeRoute, Route::BuildsHomeRoute, Route::ApplicationsHomeRoute,
                                    Route::AppleHomeRoute, Route::TeamHomeRoute};

// The text is split at a lowercase x, so "1280x800" gives 1280 by 800. Text that does not split
// into exactly two parts gives an invalid QSize, and a side that is not a number counts as 0.
QSize windowSize(const QWidget &window)
{
    // The default applies when the variable is unset. One that is set but empty stays empty and
    // ends in the invalid size below.
    const QString asked = qEnvironmentVariable("TARNIX_GALLERY_SIZE", QStringLiteral("1280x800"));
    // This is the minimum set on the window itself, so the window has to be built before it is
    // asked.
    if (asked == u"minimum")
        return window.minimumSize();
    const QStringList sides = asked.split(u'x');
    return sides.size() == 2 ? QSize(sides.at(0).toInt(), sides.at(1).toInt()) : QSize();
}

// A feed item one minor version above this client, so that the update dialog has something to offer.
QByteArray newerVersionItem()
{
    // The patch number falls back to 0: an installed 2.3.7 is offered 2.4.0. Raising the minor
    // number keeps the item newer whatever the installed patch is.
    const QVersionNumber installed = QVersionNumber::fromString(QStringLiteral(TARNIX_VERSION));
    const QString newer = QVersionNumber(installed.majorVersion(), installed.minorVersion() + 1, 0).toString();
    // A single arg() fills all the %1 places, so the title, the version and the download address
    // agree.
    return QStringLiteral("<item><title>tarnix-desktop %1</title><sparkle:version>%1</sparkle:version>"
                          "<enclosure url=\"https://tarnix.io/download/%1\" length=\"1\"/></item>")
        .arg(newer)
        .toUtf8();
}

// A demo build of the list, of the service's build type label and status.
QVariant listedBuildArguments(GalleryDriver &driver, const QString &type, const QString &statusCode)
{
    // A record that does not parse as a Build is passed over like one of another type or status.
    const auto record = driver.firstRecord(QStringLiteral("api/v1/builds/"), [&](const QJsonObject &json) {
        const auto build = Build::fromJson(json);
        return build && build->buildType == type && build->statusCode == statusCode;
    });
    // firstRecord() hands back the JSON, so the match is parsed once more. Without a match the
    // answer is an invalid QVariant, which the rows test with isValid() before they open the page.
    const auto build = record ? Build::fromJson(*record) : std::nullopt;
    return build ? QVariant::fromValue(BuildDetailRouteArgs{*build, std::nullopt, true}) : QVariant();
}

// A build of `type` just started from the form, as the start flow opens it.
QVariant startedBuildArguments(GalleryDriver &driver, const QString &type)
{
    // Static, because the build returned below carries this folder's path and its page is still
    // open after the function has returned. Later calls reuse the folder and write the archive to
    // the same path.
    static QTemporaryDir project;
    const QString archive = project.filePath(QStringLiteral(".app.zip"));
    // The build is started by a direct call further down, not through the page's form, so the demo
    // user has to be signed in before it.
    if (!driver.signedIn() || !writeZip(archive, {{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"}}))
        return {};
    BuildStartRequest request{.buildType = type, .flutterVersion = "3.24.5", .mode = "debug", .archivePath = archive};
    // A configuration build is requested without an application. For the other types the key of
    // the first listed application is taken; with none listed the key is an empty text.
    if (type != u"configuration")
        request.application =
            driver.firstRecord(QStringLiteral("api/v1/applications/")).value_or(QJsonObject()).value(u"key").toString();
    // waitFor() runs the event loop until the coroutine has finished, so this plain function can
    // use its result at once.
    const auto started = QCoro::waitFor(BuildServices::buildStart(request));
    if (started.error)
        return {};
    // The changes are made to a local copy: the page is handed a build in progress with a project
    // folder and a tunnel, whatever status the service gave in its answer.
    Build build = *started.data;
    build.projectFolder = project.path();
    build.statusCode = QStringLiteral("in_progress");
    return QVariant::fromValue(BuildDetailRouteArgs{build, TunnelInformation{8080, "localhost", {}}, false});
}

// Whether the projects below hold their links: tests make none on Windows.
bool linksMade()
{
    // An empty answer means that links can be made. The rows use this to know whether the start
    // will ask about a folder outside the project.
    return SystemTraits::withoutSymbolicLinks().isEmpty();
}

// A Flutter project with a little of everything the upload panel tells about.
void writeProject(ProjectFixture &project, qsizetype assetBytes)
{
    // The files are the same for both projects; assetBytes alone decides how heavy the project is,
    // through assets/video.bin.
    ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo_app\nversion: 1.2.0+13\n");
    ProjectFixture::writeFile(project.inProject(".tarnix"), "flutter=3.24.5\n");
    // docs/notes.md below falls under the first pattern. No file written here ends in .log, so the
    // second one matches nothing.
    ProjectFixture::writeFile(project.inProject(".tarnixignore"), "docs/\n*.log\n");
    ProjectFixture::writeFile(project.inProject("lib/main.dart"), ProjectFixture::text(6000));
    ProjectFixture::writeFile(project.inProject("ios/Runner/Info.plist"), ProjectFixture::text(900));
    // Random bytes hardly compress, so the size asked for survives packing. That is what makes the
    // large project slow to upload.
    ProjectFixture::writeFile(project.inProject("assets/video.bin"), ProjectFixture::randomBytes(assetBytes));
    ProjectFixture::writeFile(project.inProject("docs/notes.md"), ProjectFixture::text(300));
    ProjectFixture::writeFile(project.inProject("build/app.dill"), ProjectFixture::randomBytes(1000));
    // The name has the form of a signing key file while the content is plain text, so what the
    // panel tells about it has to come from the name.
    ProjectFixture::writeFile(project.inProject("ios/AuthKey_K9L8M7N6P5.p8"), "not a real key");
    // This folder lies beside the project, not in it. The link made next brings it in, and that
    // link is what makes the start ask for a confirmation.
    ProjectFixture::writeFile(project.outside("shared_widgets/lib/button.dart"), ProjectFixture::text(400));
    ProjectFixture::makeLink(project.inProject("shared_widgets"), project.outside("shared_widgets"));
    // This link points back at the folder that holds it: following it blindly would give
    // lib/again/again and so on without end.
    ProjectFixture::makeLink(project.inProject("lib/again"), project.inProject("lib"));
}

// Expands the card named `name` on the shown page.
bool expand(GalleryDriver &driver, const QString &name)
{
    // The name has to belong to an ExpansionTileCard, as the cast gives null for other widgets.
    // Waiting first makes sure there is a widget to cast.
    if (!driver.waitFor(name))
        return false;
    qobject_cast<ExpansionTileCard *>(driver.find(name))->expand();
    return true;
}

// Scrolls the page until the widget named `name` is in sight.
bool scrollTo(GalleryDriver &driver, const QString &name)
{
    // find() does not wait, so the widget has to be visible already. When it is not, the loop ends
    // at once and the answer is false.
    QWidget *widget = driver.find(name);
    // The walk goes up from the widget and stops at the nearest scroll area around it.
    for (QWidget *parent = widget; parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            QTest::qWait(300); // the card's opening animation
            // The margins are 0 across and 200 pixels up and down, which keeps some of the
            // surroundings in the picture too.
            scroll->ensureWidgetVisible(widget, 0, 200);
            return true;
        }
    }
    return false;
}

// Takes the first team the demo user sees. The manager's rows and the member's row share it, so
// they show the same team; without a team the answer is an invalid QVariant.
QVariant teamDetailArguments(GalleryDriver &driver)
{
    const auto record = driver.firstRecord(QStringLiteral("api/v1/teams/"));
    const auto team = record ? Team::fromJson(*record) : std::nullopt;
    return team ? QVariant::fromValue(TeamDetailRouteArgs{*team}) : QVariant();
}

// The demo team's page, as its manager sees it once loaded.
bool showTeamDetail(GalleryDriver &driver)
{
    const QVariant arguments = teamDetailArguments(driver);
    // The table is waited for because the route can be shown before the team's members have
    // arrived.
    return arguments.isValid() && driver.show(Route::TeamDetailRoute, arguments) && driver.waitFor("membersTable");
}

} // namespace

// One client and one service live through all the rows, so the rows share state and their order
// matters: some continue on the page or the data the row before left. Qt Test runs initTestCase()
// first, then screen() for each row with cleanup() after it, then everyPage_hasARow(), which reads
// what the rows captured, and cleanupTestCase() last.
class TestGallery : public QObject {
    Q_OBJECT

private:
    // Declared ahead of the client, so that the folder its settings go to is removed after the
    // client is gone.
    QTemporaryDir m_preferences;
    LocalService m_service;
    // Created before the App and kept for the whole run: pickProject() reaches the fake folder
    // picker through it.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<App> m_app;
    // Holds references to the App and the service, so it has to go before either of them.
    std::unique_ptr<GalleryDriver> m_driver;
    ProjectFixture m_project;
    ProjectFixture m_largeProject;

    bool pickProject(GalleryDriver &driver, const ProjectFixture &project)
    {
        // The picker's answer is set before the click, because the click is what asks for a
        // folder.
        m_platform->files->setNextFolder(project.folder());
        // The start button coming up is taken as the sign that the folder was accepted.
        return driver.show(Route::BuildsRoute) && driver.click("folderSelectButton")
               && driver.waitFor("startBuildButton");
    }

    // The project picked, with the values an earlier row typed taken back so that it starts.
    bool pickStartableProject(GalleryDriver &driver, const ProjectFixture &project)
    {
        // The row with the panel errors leaves "1.2", "70000" and an empty host behind. The
        // version and the port go back to empty and the host to "localhost"; the fields are there
        // to type in once a project is picked.
        return pickProject(driver, project) && driver.type("appVersionInput", "") && driver.type("tunnelPortInput", "")
               && driver.type("tunnelHostInput", "localhost");
    }

private slots:
    // The order of the steps counts: settings path, environment and feed come before the App,
    // while the presenters that draw in its window come after it.
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        QVERIFY(m_preferences.isValid());
        // A first run, and nothing written to the preferences of whoever runs the gallery.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_preferences.path());
        setApplicationIdentity();
        qputenv("TARNIX_ENVIRONMENT", "local");
        // Set before the client is built, so that it talks to the local service from its first
        // request.
        qputenv("TARNIX_BASE_URL", m_service.address().toUtf8());
        // The item goes into the service's data folder, for the update dialog's row to be offered.
        // Closing the file flushes it before that row runs.
        QFile feed(QDir(m_service.dataFolder()).filePath(QStringLiteral("appcast-items.xml")));
        QVERIFY(feed.open(QIODevice::WriteOnly));
        feed.write(newerVersionItem());
        feed.close();

        writeProject(m_project, 200'000);
        writeProject(m_largeProject, 60'000'000); // an upload that takes a while
        m_platform = std::make_unique<FakePlatform>();
        Theme::apply(*qApp);
        installAccessibility();
        m_service.pause(); // the first row shows the splash before the service answers
        m_app = std::make_unique<App>();
        // Toasts and dialogs are drawn, not recorded; secrets, pickers and the browser stay fakes.
        QWidget *window = m_app->window();
        // These take the window as an argument, so they can be registered only once the App has
        // made it.
        locator().registerSingleton<ToastPresenter>(std::make_shared<QtToastPresenter>(window));
        locator().registerSingleton<DialogPresenter>(std::make_shared<QtDialogPresenter>(window));
        locator().registerSingleton<UpdatePrompter>(std::make_shared<QtUpdatePrompter>(window));
        // Resized before it is shown, so the first layout already has the size of the pictures.
        window->resize(windowSize(*window));
        m_app->show();
        m_driver = std::make_unique<GalleryDriver>(*m_app, m_service);
    }

    // One row per screen and dialog: the PNG's name and how to reach the screen
    // from wherever the row before left the client. A new screen is one more row.
    void screen_data()
    {
        // A std::function can be a column because gallery_driver.h declares it as a metatype. The
        // name "reach" has to match the QFETCH in screen().
        QTest::addColumn<Reach>("reach");
        // The name is also the PNG's file name, so it has to be unique: a second row of the same
        // name would overwrite the first picture.
        const auto row = [](const char *name, Reach reach) { QTest::newRow(name) << reach; };
        // Has to stay first, since initTestCase() paused the service for it.
        row("splash", [](GalleryDriver &d) { return d.showSplash(); });
        row("update-dialog", [](GalleryDriver &d) { return d.showUpdateDialog(); });
        row("login", [](GalleryDriver &d) { return d.signedOut(); });
        row("login-validation", [](GalleryDriver &d) { return d.signedOut() && d.click("loginButton"); });
        row("login-failed", [](GalleryDriver &d) {
            // The email is the demo user's and just the password is wrong, so the message waited
            // for is about the login as a whole and not about one field.
            return d.signedOut() && d.type("emailInput", GalleryDriver::demoEmail)
                   && d.type("passwordInput", "not the password") && d.click("loginButton")
                   && d.waitFor("nonFieldErrorsLabel");
        });
        row("register", [](GalleryDriver &d) { return d.registering(); });
        row("register-validation", [](GalleryDriver &d) {
            // The two passwords differ on purpose, so that the form has a mismatch to report.
            return d.registering() && d.type("passwordInput", "a password")
                   && d.type("passwordConfirmationInput", "another password") && d.click("registerButton");
        });
        row("onboarding", [](GalleryDriver &d) { return d.onboarding(); });
        row("onboarding-validation", [](GalleryDriver &d) {
            return d.onboarding() && d.click("onboardingSubmitButton") && d.waitFor("selectOneChoiceLabel");
        });
        row("home-builds-list",
            [](GalleryDriver &d) { return d.show(Route::BuildsListRoute) && d.waitFor("buildsTable"); });
        row("builds-start", [](GalleryDriver &d) { return d.show(Route::BuildsRoute); });
        row("builds-start-folder", [this](GalleryDriver &d) { return pickProject(d, m_project); });
        // The values are wrong in different ways: "1.2" lacks a third number, 70000 is above
        // 65535, the highest port, and the host is empty. The cards are opened first because
        // find() sees visible widgets only.
        row("builds-start-panels-errors", [this](GalleryDriver &d) {
            return pickProject(d, m_project) && expand(d, "advancedSettingsCard") && expand(d, "sshTunnelCard")
                   && d.type("appVersionInput", "1.2") && d.type("tunnelPortInput", "70000")
                   && d.type("tunnelHostInput", "") && d.click("startBuildButton")
                   && d.waitUntil("the tunnel host message",
                                  [&d] {
                                      // The message is looked for among the labels inside the
                                      // input. Visibility is checked too, since a hidden label can
                                      // already hold its text.
                                      const auto labels = d.find("tunnelHostInput")->findChildren<QLabel *>();
                                      return std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
                                          return label->isVisible() && label->text() == u"Enter a tunnel host";
                                      });
                                  })
                   && scrollTo(d, "tunnelPortInput");
        });
        row("builds-start-upload-panel", [this](GalleryDriver &d) {
            return pickProject(d, m_project) && expand(d, "uploadContentsCard") && d.waitFor("uploadContentsPanel")
                   && scrollTo(d, "uploadContentsPanel");
        });
        // Without links the project has nothing outside it to ask about and the dialog would not
        // come, so the row is left out there.
        if (linksMade())
            row("builds-start-outside-links", [this](GalleryDriver &d) {
                return pickStartableProject(d, m_project) && d.click("startBuildButton")
                       && d.waitFor("confirmDialogButton");
            });
        row("builds-start-progress", [this](GalleryDriver &d) {
            if (!pickStartableProject(d, m_largeProject))
                return false;
            // Paused after the project is picked, because getting that far needs a service that
            // answers. The settle() in cleanup() lets it run again.
            m_service.pause(); // the upload waits part way
            // Where the project links to a folder outside it, the start asks first.
            return d.click("startBuildButton")
                   && (!linksMade() || (d.waitFor("confirmDialogButton") && d.click("confirmDialogButton")))
                   && d.waitUntil("the upload's progress", [&d] {
                          // The label may not be there yet, hence the null check. The text is
                          // compared as well, so that an earlier stage of the start does not pass
                          // for the upload.
                          auto *progress = qobject_cast<QLabel *>(d.find("startProgressLabel"));
                          return progress && progress->text().startsWith(QStringLiteral("Uploading"));
                      });
        });
        row("build-detail", [](GalleryDriver &d) {
            // The start the row above left uploading is called off, so that its
            // page cannot come up over a later row's.
            if (d.find("cancelStartButton") && !(d.click("cancelStartButton") && d.waitUntil("the start to end", [&d] {
                    // The button's disappearance counts as the end of the start. When no start is
                    // under way the button is not found and the whole step is skipped.
                    return !d.find("cancelStartButton");
                })))
                return false;
            const QVariant arguments = listedBuildArguments(d, "ad hoc", "succeeded");
            return arguments.isValid() && d.show(Route::BuildDetailRoute, arguments) && d.waitFor("buildStatePanel");
        });
        row("build-detail-failed", [](GalleryDriver &d) {
            const QVariant arguments = listedBuildArguments(d, "development", "failed");
            return arguments.isValid() && d.show(Route::BuildDetailRoute, arguments) && d.waitFor("buildStatePanel");
        });
        // The build is started here instead of taken from the list, so that the page gets one in
        // progress and shows its spinner.
        row("build-detail-running", [](GalleryDriver &d) {
            const QVariant arguments = startedBuildArguments(d, "development");
            return arguments.isValid() && d.show(Route::BuildDetailRoute, arguments) && d.waitFor("buildSpinner");
        });
        // The two rows that follow continue on the page this one opens, so they have to stay right
        // behind it.
        row("build-detail-config", [](GalleryDriver &d) {
            const QVariant arguments = startedBuildArguments(d, "configuration");
            return arguments.isValid() && d.show(Route::BuildDetailRoute, arguments)
                   && d.waitFor("connectToBuildButton") && d.waitFor("tunnelStatusLabel");
        });
        // Does not navigate: it relies on the configuration build's page still being open and
        // fails when that row did not reach it.
        row("build-detail-credentials", [](GalleryDriver &d) {
            return d.waitFor("connectToBuildButton") && d.click("connectToBuildButton")
                   && d.waitFor("credentialsLabel");
        });
        // Still the same page. Going back from it brings up a question, and the picture is taken
        // before that is answered.
        row("build-detail-quit-question", [](GalleryDriver &d) {
            return d.waitFor("connectToBuildButton") && d.click("backButton") && d.waitFor("confirmDialogButton");
        });
        row("profile", [](GalleryDriver &d) { return d.show(Route::ProfileDetailRoute) && d.waitFor("userInfoCard"); });
        row("profile-generate-dialog", [](GalleryDriver &d) {
            return d.show(Route::ProfileDetailRoute) && d.click("profileGenerateApiKeyButton")
                   && d.waitFor("defaultModal");
        });
        // Unlike the row before, this one confirms and so really makes a key. The next two rows
        // need it for their table.
        row("profile-generated-key-dialog", [](GalleryDriver &d) {
            return d.show(Route::ProfileDetailRoute) && d.click("profileGenerateApiKeyButton")
                   && d.click("confirmDialogButton") && d.waitFor("apiKeyLabel");
        });
        // The key of the row before is listed now.
        row("profile-with-key",
            [](GalleryDriver &d) { return d.show(Route::ProfileDetailRoute) && d.waitFor("apiKeysTable"); });
        row("profile-delete-key-dialog", [](GalleryDriver &d) {
            return d.show(Route::ProfileDetailRoute) && d.waitFor("apiKeysTable") && d.click("deleteButton")
                   && d.waitFor("defaultModal");
        });
        row("applications-list", [](GalleryDriver &d) { return d.show(Route::ApplicationsListRoute); });
        row("applications-create", [](GalleryDriver &d) { return d.show(Route::ApplicationsCreateRoute); });
        row("applications-import", [](GalleryDriver &d) { return d.show(Route::ApplicationsImportRoute); });
        row("apple-list", [](GalleryDriver &d) { return d.show(Route::AppleListRoute); });
        row("apple-add", [](GalleryDriver &d) { return d.show(Route::AppleAddRoute); });
        row("apple-delete-dialog", [](GalleryDriver &d) {
            return d.show(Route::AppleListRoute) && d.click("deleteButton") && d.waitFor("defaultModal");
        });
        row("applications-delete-dialog", [](GalleryDriver &d) {
            return d.show(Route::ApplicationsListRoute) && d.click("deleteButton") && d.waitFor("defaultModal");
        });
        row("team-list", [](GalleryDriver &d) { return d.show(Route::TeamListRoute); });
        row("team-create-dialog", [](GalleryDriver &d) {
            return d.show(Route::TeamListRoute) && d.click("teamAddButton") && d.type("teamNameInput", "Mobile");
        });
        row("team-detail", [](GalleryDriver &d) { return showTeamDetail(d); });
        // The arguments are fetched as the demo user before the second user signs in. The page
        // then shows the same team to someone who does not manage it.
        row("team-detail-member", [](GalleryDriver &d) {
            const QVariant arguments = teamDetailArguments(d);
            return arguments.isValid() && d.showAsMember(Route::TeamDetailRoute, arguments)
                   && d.waitFor("membersTable");
        });
        // The dialog rows open the team's page afresh through showTeamDetail(), so none of them
        // depends on where the one before stopped.
        row("team-delete-dialog", [](GalleryDriver &d) {
            return showTeamDetail(d) && d.click("teamDeleteButton") && d.waitFor("defaultModal");
        });
        row("team-add-member-dialog", [](GalleryDriver &d) {
            return showTeamDetail(d) && d.click("teamDetailAddMemberButton") && d.type("usernameInput", "alex");
        });
        row("team-remove-member-dialog", [](GalleryDriver &d) {
            return showTeamDetail(d) && d.click("removeMemberButton") && d.waitFor("defaultModal");
        });
        row("team-manage-applications-dialog", [](GalleryDriver &d) {
            return showTeamDetail(d) && d.click("teamDetailUpdateApplicationsListButton")
                   && d.waitFor("teamShareCheckBox");
        });
        // This dialog and the applications one are recognised by the same check box name. The
        // first has to be closed by the cleanup() in between, or it would be taken for this one.
        row("team-manage-accounts-dialog", [](GalleryDriver &d) {
            return showTeamDetail(d) && d.click("teamDetailUpdateAccountsListButton") && d.waitFor("teamShareCheckBox");
        });
        // A user without data of their own.
        row("builds-list-welcome",
            [](GalleryDriver &d) { return d.showAsNewUser(Route::BuildsListRoute) && d.waitFor("createBuildCard"); });
        // No click is needed: for a user without accounts, opening the page is enough to bring the
        // dialog up.
        row("no-account-dialog", [](GalleryDriver &d) {
            return d.showAsNewUser(Route::ApplicationsCreateRoute) && d.waitFor("defaultModal");
        });
    }

    void screen()
    {
        QFETCH(Reach, reach);
        QVERIFY2(reach(*m_driver), "not reached; the warning above says where it stopped");
        // Captured even when no folder is set, because everyPage_hasARow() relies on the pages
        // that the captures recorded.
        const QImage shot = m_driver->capture();
        QVERIFY(!shot.isNull());
        const QString folder = qEnvironmentVariable("TARNIX_GALLERY");
        // The row "login" is saved as login.png. The folder has to exist already, as saving an
        // image does not create it, and a failed save fails the row.
        if (!folder.isEmpty())
            QVERIFY(shot.save(QDir(folder).filePath(QTest::currentDataTag() + QStringLiteral(".png"))));
    }

    // Qt Test calls this after a failed row too, so a dialog left open or a paused service does
    // not carry over into the next one.
    void cleanup() { m_driver->settle(); }

    // Runs after the rows because it is declared after screen(). A page counts when some row
    // captured it, so a row that failed before its capture can show up here as a missing page as
    // well.
    void everyPage_hasARow()
    {
        const QMetaEnum routes = QMetaEnum::fromType<Route>();
        QStringList missing;
        // Goes through the enum by its meta-object, so a route added to AppRouter is checked
        // without a change here: it is reported by name until a row shows it or it joins
        // sectionNavigators.
        for (int index = 0; index < routes.keyCount(); ++index) {
            const auto route = Route(routes.value(index));
            if (!sectionNavigators.contains(route) && !m_driver->pagesCaptured().contains(route))
                missing.append(QString::fromLatin1(routes.key(index)));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no row shows ") + missing.join(u", ")));
    }

    void cleanupTestCase()
    {
        // The driver goes first as it refers to the App, and the App goes before the service it
        // talks to. The check comes last, since a failed QVERIFY leaves the function at once.
        m_driver.reset();
        m_app.reset();
        QVERIFY(m_service.stop());
    }
};

// Supplies main() with the application object that the widgets need. The moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
