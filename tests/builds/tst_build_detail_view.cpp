// The build page's wiring in widgets, against the local service: the state panel
// follows the build, its buttons reach the view model, the credentials dialog
// shows the machine's details.

#include "builds/build_provider.h"
#include "builds/view_models/build_detail_view_model.h"
#include "builds/views/build_detail_view.h"
#include "builds/views/build_state_panel.h"
#include "demo_build_session.h"
#include "fake_platform.h"
#include "local_service.h"
#include "user/user_provider.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Runs a real page widget on builds of a local service and checks both what its widgets show and
// what the fake platform recorded of notifications and dialogs. The cases get a fresh build and
// page from startedPage but share the service, platform and session, so a case clears the recorded
// list it is about to read. The page changes only while events are processed, so the steps first
// wait for a visible widget or a panel kind. The cases that use a configuration build stop it
// before they end.
template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

// Null when no child has that name and type, and also when it is hidden. A child of a page that
// was never shown counts as hidden, so this is of use only on shown pages.
template<typename Widget = QWidget>
Widget *visibleChild(QWidget &page, const QString &name)
{
    Widget *widget = page.findChild<Widget *>(name);
    return widget && widget->isVisible() ? widget : nullptr;
}

} // namespace

class TestBuildDetailView : public QObject {
    Q_OBJECT

private:
    // Started with the test object, before initTestCase, and declared first so that it outlives
    // the session and the platform.
    LocalService m_service{{"--speed", "4"}};
    std::unique_ptr<FakePlatform> m_platform;
    DemoBuildSession m_session;

    // The page of a build just started, shown unless asked otherwise.
    std::unique_ptr<BuildDetailView> startedPage(const QString &type, bool shown = true)
    {
        Build build = m_session.startBuild(type, "debug");
        build.projectFolder.reset(); // no patch to apply: the page's results stay out of these cases
        auto page = std::make_unique<BuildDetailView>(m_session.builds(), m_session.users(), build, std::nullopt, false);
        page->resize(1280, 900);
        // A page left unshown still follows its build, but its window can never be in front, which
        // the notification case relies on.
        if (shown)
            page->show();
        return page;
    }

    std::unique_ptr<BuildDetailView> configurationPage() { return startedPage("configuration"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        // Set before signing in, so that the session talks to this service.
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        QVERIFY(m_session.signIn());
    }

    void finishedBuild_notifiesOnlyWhileTheWindowIsNotInFront_data()
    {
        QTest::addColumn<bool>("inFront");
        QTest::newRow("window in front: no notification") << true;
        QTest::newRow("window behind: notification") << false;
    }

    void finishedBuild_notifiesOnlyWhileTheWindowIsNotInFront()
    {
        QFETCH(bool, inFront);
        // The notifier is shared by both rows; without this the second would count the first one's
        // notifications too.
        m_platform->notifier->notifications.clear();
        auto page = startedPage("ad-hoc", inFront);
        if (inFront) {
            // Activation arrives through events, so it is waited for, and it must be in place
            // before the build ends for the page to count as in front.
            QApplication::setActiveWindow(page.get());
            QVERIFY(QTest::qWaitForWindowActive(page.get()));
        }
        // The current build may still be empty at first, so it is tested before it is read.
        QVERIFY(QTest::qWaitFor(
            [&] { return page->viewModel().currentBuild() && page->viewModel().currentBuild()->hasSucceeded(); },
            20000));
        // Compared without waiting: the notification must have been sent by the time the view
        // model shows the build as succeeded.
        QCOMPARE(m_platform->notifier->notifications.size(), inFront ? 0 : 1);
        if (!inFront) {
            QCOMPARE(m_platform->notifier->notifications.first().title, page->viewModel().currentBuild()->name.value());
            QCOMPARE(m_platform->notifier->notifications.first().body, QStringLiteral("Succeeded"));
        }
        // An ad hoc build that succeeded offers its IPA.
        auto *panel = page->findChild<BuildStatePanel *>("buildStatePanel");
        // Waited for separately, because the panel may turn to the IPA later than the view model
        // turns to succeeded.
        QVERIFY(QTest::qWaitFor([&] { return panel->kind() == BuildStatePanel::Kind::ipa; }));
    }

    void statePanel_followsTheBuild_fromSpinnerToConnectionToStopped()
    {
        auto page = configurationPage();
        auto *panel = page->findChild<BuildStatePanel *>("buildStatePanel");
        // The spinner comes before the connection and does not return in this case, so it has to
        // be looked for first.
        QVERIFY(QTest::qWaitFor([&] { return panel->kind() == BuildStatePanel::Kind::spinner; }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return visibleChild(*page, "connectToBuildButton"); }, 20000));
        QCOMPARE(visibleChild<QPushButton>(*page, "connectToBuildButton")->text(),
                 QStringLiteral("Connect to your build"));

        QTest::mouseClick(visibleChild<QPushButton>(*page, "stopBuildButton"), Qt::LeftButton);
        // A stopped configuration build leaves the panel on the code patch, even though this
        // page's build has no project folder.
        QVERIFY(QTest::qWaitFor([&] { return panel->kind() == BuildStatePanel::Kind::codePatch; }, 20000));
        QVERIFY(QTest::qWaitFor([&] {
            // Looked up again on each poll, since the badge may be hidden or still carry the
            // former status.
            const QLabel *badge = visibleChild<QLabel>(*page, "statusBadgeLabel");
            return badge && badge->text() == QStringLiteral("Stopped");
        }));
        QCOMPARE(visibleChild<QLabel>(*page, "currentStepLabel")->text(), QStringLiteral("Stopped"));

        // What colour and underlining show, a screen reader says.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(visibleChild(*page, "statusBadgeLabel"))->text(QAccessible::Name),
            QStringLiteral("Stopped"));
        // The bar's description names its steps in order and marks the current one, so a stopped
        // build ends the list with Stopped.
        QAccessibleInterface *progress = QAccessible::queryAccessibleInterface(visibleChild(*page, "buildProgressBar"));
        QCOMPARE(progress->text(QAccessible::Name), QStringLiteral("Build progress"));
        QCOMPARE(progress->text(QAccessible::Description),
                 QStringLiteral("Creation, In progress, Configuration for remote desktop, Stopped (current step)"));
    }

    void connectButton_withoutRustdesk_showsTheCredentials()
    {
        auto page = configurationPage();
        QVERIFY(QTest::qWaitFor([&] { return visibleChild(*page, "connectToBuildButton"); }, 20000));
        // Cleared only once the button is there, so the first request recorded afterwards is the
        // one the click caused.
        m_platform->dialogs->requests.clear();
        QTest::mouseClick(visibleChild<QPushButton>(*page, "connectToBuildButton"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !m_platform->dialogs->requests.isEmpty(); }, 10000));

        const ConfirmationRequest &dialog = m_platform->dialogs->requests.first();
        const BuildConnectModel &details = *page->viewModel().connectionDetails();
        QCOMPARE(dialog.title, QStringLiteral("Connexion settings and credentials"));
        QCOMPARE(dialog.confirmText, QStringLiteral("Ok"));
        QVERIFY(dialog.noSelection);
        // The line break is part of the match, so the ID must end there: an expected 123 would not
        // pass on a line that shows 1234.
        QVERIFY(dialog.content.contains("RustDesk ID: " + details.rustdeskId + "\n"));
        QVERIFY(dialog.content.contains(
            QStringLiteral("VNC: vnc://%1:%2").arg(details.hostIp).arg(details.remoteDesktopPort)));
        // The request builds the widget on demand and hands it over, so it is owned and deleted
        // here.
        std::unique_ptr<QWidget> content(dialog.contentWidget());
        const QString shown = qobject_cast<QLabel *>(content.get())->text();
        // The label holds rich text, so the password is looked for in its escaped form; a raw one
        // with an ampersand would not be found.
        QVERIFY(shown.contains("<b>" + details.rustdeskPassword.toHtmlEscaped() + "</b>"));
        wait(page->viewModel().stopBuild());
    }

    void backArrow_onARunningBuild_asksAndStaysOnNo()
    {
        auto page = configurationPage();
        QVERIFY(QTest::qWaitFor([&] { return visibleChild(*page, "connectToBuildButton"); }, 20000));
        m_platform->dialogs->requests.clear();
        // Set before the click, because the dialog may be answered as soon as it is asked for.
        m_platform->dialogs->setNextAnswer(false);
        // click() also works on a hidden button, which a simulated mouse click on a visible child
        // would not.
        page->findChild<QToolButton *>("backButton")->click(); // shown only under another page
        QVERIFY(QTest::qWaitFor([&] { return !m_platform->dialogs->requests.isEmpty(); }, 10000));
        QCOMPARE(m_platform->dialogs->requests.first().title, QStringLiteral("Quit ongoing build"));
        // Answering no leaves the page following its build: the stream is still open.
        QVERIFY(page->viewModel().streamOpen());
        // Put back to yes, so that a question asked from here on is not answered no.
        m_platform->dialogs->setNextAnswer(true);
        wait(page->viewModel().stopBuild());
    }
};

// Widgets need a full QApplication, unlike tests that only need an event loop.
QTEST_MAIN(TestBuildDetailView)
#include "tst_build_detail_view.moc"
