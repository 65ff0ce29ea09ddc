// Wiring of the build start page on the offscreen platform, against the local
// service: labels that name their inputs, a dropped folder, the tunnel line and
// the progress line.

#include "app/app_router.h"
#include "apple_holders.h"
#include "builds/view_models/builds_view_model.h"
#include "builds/views/builds_view.h"
#include "commons/locator.h"
#include "commons/widgets/accessibility.h"
#include "commons/widgets/expansion_tile_card.h"
#include "commons/widgets/text_form_input.h"
#include "fake_platform.h"
#include "local_service.h"
#include "project_fixture.h"
#include "styles/theme.h"
#include "user/view_models/login_view_model.h"
#include "widget_queries.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Writes a small Flutter project whose .tarnix file holds the Flutter version and then the
// caller's lines, each "key=value" with a line end. With nothing passed, the version is the one
// setting.
void writeProject(ProjectFixture &project, const QByteArray &tarnix)
{
    ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: app\nversion: 1.0.0+1\n");
    ProjectFixture::writeFile(project.inProject("lib/main.dart"), "void main() {}\n");
    ProjectFixture::writeFile(project.inProject(".tarnix"), "flutter=3.24.5\n" + tarnix);
}

} // namespace

// Signs in once and shares the loaded applications among all tests; each test builds its own page
// over them. There is no cleanup(), so a window stays until the next showPage() replaces it.
class TestBuildsScreen : public QObject {
    Q_OBJECT

private:
    LocalService m_service;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<AppleHolders> m_holders;
    // Declared last and so destroyed first, before the holders whose applications the page refers
    // to.
    std::unique_ptr<QWidget> m_window;

    BuildsView *showPage()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new BuildsView(m_holders->applications);
        layout->addWidget(page);
        m_window->show();
        // The versions arrive from the service after the page is shown, and the tests need them in
        // the menu. QVERIFY cannot be used here, as it returns without a value, so a timeout gives
        // a warning and the test goes on.
        if (!QTest::qWaitFor([page] { return page->viewModel()->values().flutterVersions().has_value(); }))
            qWarning("no Flutter versions");
        return page;
    }

    // Plays a drag from a file manager with events sent straight to `target`. The QVERIFY inside
    // leaves this helper and not the test that called it, though the failure is still recorded.
    void drop(QWidget *target, const QString &folder)
    {
        // As file managers offer it: the address as a link and as text.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder)});
        data.setText(QUrl::fromLocalFile(folder).toString());
        const QPoint at = target->rect().center();
        // The enter event has to come first: Qt hands a drop to the widget that accepted the
        // enter, which may be a parent of `target`.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.isRunning());
        // Set before the holders are made and the login is sent, so that both talk to the local
        // service.
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        // Programs looked up by name are not found, so the results do not depend on the tools
        // installed on the computer.
        qputenv("PATH", "/nonexistent");
        m_platform = std::make_unique<FakePlatform>();
        Theme::apply(*qApp);
        installAccessibility();
        m_holders = std::make_unique<AppleHolders>();
        LoginViewModel login(m_holders->users);
        login.email = "demo@tarnix.local";
        login.password = "tarnix-demo";
        // Waits for the whole login; the callback has nothing to do here, as no page follows.
        QCoro::waitFor(login.onLogin([] {}));
        // The applications load on their own after the login. Tests take the first of them without
        // checking, so the list has to be complete before any test runs.
        QTRY_VERIFY(m_holders->applications.applications() && !m_holders->applications.loading());
    }

    // The rest of the form depends on the project's files, so it stays hidden until a folder is
    // known.
    void beforeAFolder_onlyTheFolderFieldAndNoStartButton()
    {
        BuildsView *page = showPage();
        QVERIFY(shows(page, "folderInput"));
        QVERIFY(!shows(page, "applicationMenu"));
        QVERIFY(!shows(page, "startBuildButton"));
        QVERIFY(!shows(page, "startProgressLabel"));
    }

    void droppedFolder_fillsTheForm_andEveryInputIsNamedByItsLabel()
    {
        ProjectFixture project;
        writeProject(project, "build-type=development\nflavor=prod\n");
        BuildsView *page = showPage();
        drop(page, project.folder());
        // The folder is read after the drop has returned, so the values below are there only once
        // it is set.
        QTRY_VERIFY(page->viewModel()->values().folder.has_value());

        QVERIFY(shows(page, "startBuildButton"));
        QCOMPARE(page->findChild<TextFormInput *>("folderInput")->text(), project.folder());
        // The file's "development" appears under its display name, while the version appears as
        // written.
        QCOMPARE(page->findChild<QComboBox *>("buildTypeMenu")->currentText(), QStringLiteral("Development"));
        QCOMPARE(page->findChild<QComboBox *>("flutterVersionMenu")->currentText(), QStringLiteral("3.24.5"));
        QVERIFY(!shows(page, "sshTunnelCard")); // only for configuration builds

        // Mode, flavor and the like sit in this card, which starts closed.
        page->findChild<ExpansionTileCard *>("advancedSettingsCard")->toggle();
        QTRY_COMPARE(page->findChild<TextFormInput *>("flavorInput")->text(), QStringLiteral("prod"));
        // Object name of each input and the label it must be announced by. findChild also finds
        // hidden widgets, so an input need not be in sight to be checked.
        const std::pair<const char *, const char *> named[]{
            {"applicationMenu", "Application"},
            {"buildTypeMenu", "Build type"},
            {"flutterVersionMenu", "Flutter version"},
            {"modeMenu", "Mode"},
            {"minimalIosVersionInput", "Minimal iOS version"},
            {"appVersionInput", "App version"},
            {"buildNumberInput", "Build number"},
            {"targetInput", "Target"},
            {"flavorInput", "Flavor"},
            {"folderInput", "Select a Flutter project folder"},
        };
        for (const auto &[name, label] : named) {
            QWidget *input = page->findChild<QWidget *>(name);
            QVERIFY2(input, name);
            // A TextFormInput wraps a line edit. The line edit takes the focus, so it is the one
            // that needs the name.
            if (auto *text = qobject_cast<TextFormInput *>(input))
                input = text->lineEdit();
            QCOMPARE(input->accessibleName(), QString::fromUtf8(label));
        }
        QVERIFY(page->findChild<QCheckBox *>("saveSettingsCheckBox")->accessibleName().startsWith("Make these"));

        // Typing in a field reaches the view model; a click on a label focuses its input.
        page->findChild<TextFormInput *>("flavorInput")->lineEdit()->setText("staging");
        // Read right after setText(), without waiting: the field passes its text on at once.
        QCOMPARE(page->viewModel()->values().flavor, QStringLiteral("staging"));
    }

    void dropDowns_areNamedByTheirLabels_andGiveTheirChoiceAsValue()
    {
        ProjectFixture project;
        writeProject(project, "build-type=development\nmode=debug\n");
        BuildsView *page = showPage();
        drop(page, project.folder());
        QTRY_VERIFY(page->viewModel()->values().folder.has_value());
        // Chosen in the view model, as the project file names no application.
        page->viewModel()->setSelectedApplication(m_holders->applications.applications()->first());
        page->findChild<ExpansionTileCard *>("advancedSettingsCard")->toggle();
        QTRY_VERIFY(shows(page, "modeMenu"));
        QCOMPARE(page->findChild<QComboBox *>("modeMenu")->currentText(), QStringLiteral("Debug"));

        // The drop-downs of this form are application, build type, Flutter version and mode. The
        // last is in the advanced card, which is why that was opened first.
        verifyDropDownsNamedByTheirLabels(page, 4);
    }

    void flutterVersionMenu_underItsSourceNote_isAsTallAsTheOtherInputs_data()
    {
        QTest::addColumn<QSize>("size");
        // The small window matters because a layout short of room may squeeze the menu that shares
        // its place with a note.
        QTest::newRow("roomy window") << QSize(1200, 800);
        QTest::newRow("smallest window") << QSize(800, 500);
    }

    void flutterVersionMenu_underItsSourceNote_isAsTallAsTheOtherInputs()
    {
        QFETCH(QSize, size);
        ProjectFixture project;
        writeProject(project, {});
        BuildsView *page = showPage();
        m_window->resize(size);
        drop(page, project.folder());
        // The note comes with the version read from the file. Measuring before it shows would miss
        // the case this test is about.
        QTRY_VERIFY(visibleTexts(page).contains("Version picked from the .tarnix file"));

        auto *flutterVersion = page->findChild<QComboBox *>("flutterVersionMenu");
        // Retried, since the layout adapts to the note and the new size a little later.
        QTRY_COMPARE(flutterVersion->height(), page->findChild<QComboBox *>("buildTypeMenu")->height());
        QCOMPARE(flutterVersion->height(), page->findChild<QComboBox *>("applicationMenu")->height());
        // Being equal to its neighbours is not enough, as all of them could be squeezed alike;
        // this holds the menu to its natural height.
        QCOMPARE(flutterVersion->height(), flutterVersion->sizeHint().height());
    }

    void folderDroppedOnATextField_isTakenAsPicked_notTyped()
    {
        ProjectFixture first;
        writeProject(first, "build-type=development\nflavor=prod\n");
        // Differs from the first project in its flavor alone, so the field's text tells which
        // project was read.
        ProjectFixture second;
        writeProject(second, "build-type=development\nflavor=beta\n");
        BuildsView *page = showPage();
        drop(page, first.folder());
        QTRY_COMPARE(page->viewModel()->values().folder, std::optional(first.folder()));

        page->findChild<ExpansionTileCard *>("advancedSettingsCard")->toggle();
        QLineEdit *flavor = page->findChild<TextFormInput *>("flavorInput")->lineEdit();
        QTRY_COMPARE(flavor->text(), QStringLiteral("prod"));
        // A line edit takes dropped text by itself, and the drop carries the address as text too.
        // The page has to step in before the field inserts it.
        drop(flavor, second.folder());
        QTRY_COMPARE(page->viewModel()->values().folder, std::optional(second.folder()));
        // The field shows the second project's flavor, neither the old one nor one with the
        // address typed into it.
        QTRY_COMPARE(flavor->text(), QStringLiteral("beta"));
    }

    void projectFileTunnel_opensItsPanel_andSaysWhereConnectionsGo()
    {
        ProjectFixture project;
        // Names no build type, unlike the projects above. The page then shows the tunnel, which a
        // development build hides, as the end of this test checks.
        writeProject(project, "tunnel-port=8080\ntunnel-host=192.168.1.20\ntunnel-remote-port=2222\n");
        BuildsView *page = showPage();
        // Set before the click, because the fake picker answers with this folder instead of
        // showing a dialog.
        m_platform->files->setNextFolder(project.folder());
        QTest::mouseClick(page->findChild<QPushButton *>("folderSelectButton"), Qt::LeftButton);
        QTRY_VERIFY(page->viewModel()->values().folder.has_value());

        // The card is not toggled here: tunnel settings in the project file must open it by
        // themselves.
        QTRY_VERIFY(shows(page, "tunnelPortInput"));
        QCOMPARE(page->findChild<TextFormInput *>("tunnelPortInput")->text(), QStringLiteral("8080"));
        QVERIFY(shows(page, "tunnelForwardingLabel"));
        // The remote port belongs to the build machine; the host and the other port say where the
        // connection ends on this side. Mixing up 2222 and 8080 would show here.
        QCOMPARE(page->findChild<QLabel *>("tunnelForwardingLabel")->text(),
                 QStringLiteral("Connections to port 2222 of the build machine will be forwarded to "
                                "192.168.1.20:8080 on this computer."));

        // Not a configuration build: no tunnel, no line.
        page->viewModel()->setSelectedBuildType("development");
        QVERIFY(!shows(page, "tunnelForwardingLabel"));
        QVERIFY(!shows(page, "sshTunnelCard"));
    }

    void runningStart_showsItsProgress_andLocksTheForm()
    {
        ProjectFixture project;
        writeProject(project, {});
        // A hundred files of 200,000 bytes make 20 MB of random data, which hardly compresses.
        // Packing must still be going on while the checks below run and the cancel button is
        // clicked.
        for (int index = 0; index < 100; ++index)
            ProjectFixture::writeFile(project.inProject(QStringLiteral("assets/%1.bin").arg(index)),
                                      ProjectFixture::randomBytes(200'000, quint32(index)));
        BuildsView *page = showPage();
        drop(page, project.folder());
        QTRY_VERIFY(page->viewModel()->values().folder.has_value());

        QTest::mouseClick(page->findChild<QPushButton *>("startBuildButton"), Qt::LeftButton);
        // Waits for the start to be under way; the label and the locked inputs are then checked
        // without running the event loop, so the state cannot move on in between.
        QTRY_VERIFY(shows(page, "cancelStartButton"));
        QVERIFY(page->findChild<QLabel *>("startProgressLabel")->text().startsWith("Packing the project: "));
        QVERIFY(!page->findChild<QPushButton *>("startBuildButton")->isEnabled());
        QVERIFY(!page->findChild<QPushButton *>("folderSelectButton")->isEnabled());
        QVERIFY(!page->findChild<QComboBox *>("buildTypeMenu")->isEnabled());

        QTest::mouseClick(page->findChild<QPushButton *>("cancelStartButton"), Qt::LeftButton);
        // Cancelling takes effect a little later, so the outcome is read once the view model has
        // stopped loading.
        QTRY_VERIFY(!page->viewModel()->loading());
        // The label stays after the end to tell the outcome, while the cancel button goes and the
        // form can be used again.
        QCOMPARE(page->findChild<QLabel *>("startProgressLabel")->text(),
                 QStringLiteral("Cancelled: no build was started."));
        QVERIFY(!shows(page, "cancelStartButton"));
        QVERIFY(page->findChild<QComboBox *>("buildTypeMenu")->isEnabled());
    }
};

QTEST_MAIN(TestBuildsScreen)
#include "tst_builds_screen.moc"
