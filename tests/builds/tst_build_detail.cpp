// The build detail's view model against the local service: builds it starts or
// finds there are followed over the real event stream, stopped, and left by the
// back arrow, the window's close button and sign-out.

#include "builds/build_provider.h"
#include "builds/build_services.h"
#include "builds/view_models/build_detail_view_model.h"
#include "builds/view_models/build_detail_window_handler.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "demo_build_session.h"
#include "dev_log_capture.h"
#include "fake_platform.h"
#include "local_service.h"
#include "user/token_manager.h"
#include "user/user_provider.h"

#include <QTest>

namespace {

// Blocks until the task is done and returns its result. QCoro::waitFor turns a local event loop
// meanwhile, so sockets, timers and the view model's signals go on working while the test stands
// on this line.
template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

// Asks the service itself, so a test can compare what the page shows with what the service holds.
// A failed fetch gives an empty optional, which equals no status code.
std::optional<QString> statusOnService(const QString &key)
{
    const auto build = wait(BuildServices::fetchBuild(key));
    return build.error ? std::nullopt : build.data->statusCode;
}

// Each poll is a whole request made through statusOnService(). A status the build passes between
// two polls can be missed, so wait here for one it stays in. Returns false after 20 seconds.
bool reachesStatus(const QString &key, const QString &statusCode)
{
    return QTest::qWaitFor([&] { return statusOnService(key) == statusCode; }, 20000);
}

// One visit of the page, and what it reported.
struct Visit {
    // The connection is made once the view model is built, so `finals` holds what is reported
    // after construction. The lambda keeps the address of this Visit, which must therefore stay
    // where it was made; the view model as context ends the connection with it.
    Visit(BuildProvider &builds, const Build &build, bool previewFromList,
          std::optional<TunnelInformation> tunnel = std::nullopt)
        : viewModel(std::make_unique<BuildDetailViewModel>(builds, build, tunnel, previewFromList))
    {
        QObject::connect(viewModel.get(), &BuildDetailViewModel::buildBecameFinal, viewModel.get(),
                         [this](const Build &final) { finals.append(final); });
    }

    bool waitLoaded()
    {
        return QTest::qWaitFor([this] { return !viewModel->loading(); }, 20000);
    }
    // currentBuild() is empty until a fetch of the build has been answered, so it is tested before
    // its status is read.
    bool waitStatus(const QString &code)
    {
        return QTest::qWaitFor(
            [&] { return viewModel->currentBuild() && viewModel->currentBuild()->statusCode == code; }, 20000);
    }
    QString logs() const { return viewModel->logs().text(); }

    // Held by pointer so that a test can end the page early with reset() while the Visit and its
    // `finals` live on.
    std::unique_ptr<BuildDetailViewModel> viewModel;
    // A build followed to its end is expected here exactly once; a build opened from the list when
    // already finished is not expected at all.
    QList<Build> finals;
};

} // namespace

// The test functions share one service, one fake platform and one signed-in session. What a test
// does to the service outlasts it, so each test starts its own build or picks a finished demo
// build, and those that leave a build running stop it themselves. Qt Test calls initTestCase()
// once and init() before each function and each data row.
class TestBuildDetail : public QObject {
    Q_OBJECT

private:
    // Declared first, so it is constructed before the platform and the session and destroyed after
    // them.
    LocalService m_service{{"--speed", "4"}};
    std::unique_ptr<FakePlatform> m_platform;
    DemoBuildSession m_session;

    Build startBuild(const QString &type) { return m_session.startBuild(type); }

    // Finds a build that was on the service already. The type is compared as the service spells it
    // in its list, "ad hoc" with a space, whereas startBuild() is given "ad-hoc". Without a match
    // qFatal ends the whole run, which is why no value is returned after the loop.
    Build demoBuild(const QString &type, const QString &statusCode)
    {
        const auto builds = wait(BuildServices::getBuilds());
        for (const Build &build : *builds.data) {
            if (build.creator == u"demo" && build.buildType == type && build.statusCode == statusCode)
                return build;
        }
        qFatal("no demo build of that kind");
    }

    // A build of the service as the builds list shows it, once it has `statusCode`.
    Build listedBuild(const QString &type, const QString &statusCode)
    {
        const QString key = *startBuild(type).key;
        if (!reachesStatus(key, statusCode))
            qFatal("the build did not reach its status");
        // Fetched again because the build that startBuild() returned still has the status it had
        // at the start.
        return *wait(BuildServices::fetchBuild(key)).data;
    }

private slots:
    // The order matters: the service has to run before its address can be read, and the address
    // has to be in the environment before the session signs in.
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        qputenv("TARNIX_API_URL", m_service.address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        QVERIFY(m_session.signIn());
    }

    // Undoes what an earlier test may have left: a replaced or removed token, recorded toasts and
    // dialogs, a "No" as the next answer, and the count of closed windows. A test that wants
    // another answer sets it after this has run.
    void init()
    {
        m_session.useToken();
        m_platform->toasts->toasts.clear();
        m_platform->dialogs->requests.clear();
        m_platform->dialogs->setNextAnswer(true);
        m_platform->windowClose->closedForGood = 0;
    }

    void justStarted_followedToSuccess_logsReplacedAtTheEnd()
    {
        DevLogCapture log;
        Visit visit(m_session.builds(), startBuild("ad-hoc"), false);
        // No event loop turns between the construction and these two checks, so they hold only if
        // the constructor itself opens the stream and writes the start line.
        QVERIFY(visit.viewModel->streamOpen());
        QVERIFY(visit.logs().startsWith("----- Start of the logs -----\n"));
        QVERIFY(visit.waitStatus("succeeded"));
        // The whole log fetched at the end replaces everything; it ends without a line break.
        QVERIFY(QTest::qWaitFor([&] { return visit.logs().endsWith("Build succeeded."); }, 10000));

        QVERIFY(!visit.viewModel->streamOpen());
        QVERIFY(!visit.viewModel->loading());
        // The start line went with the log so far, and no line the stream delivered is repeated.
        QVERIFY(visit.logs().startsWith("Build created.\n"));
        // The line came once over the stream and is in the fetched log as well; a count of 1 shows
        // that the log took the place of the streamed text instead of being added to it.
        QCOMPARE(visit.logs().count("Machine reserved."), 1);
        QCOMPARE(visit.finals.size(), 1);
        QCOMPARE(visit.finals.first().statusCode, QStringLiteral("succeeded"));
        QVERIFY(log.contains("SSE ev: status"));
        QVERIFY(log.contains("SSE dt:  in_progress\n"));
        QVERIFY(log.contains("SSE ev: log"));
        QVERIFY(m_platform->toasts->toasts.isEmpty());
    }

    void logEvents_appendWholeLines()
    {
        Visit visit(m_session.builds(), startBuild("development"), false);
        QVERIFY(QTest::qWaitFor([&] { return visit.logs().contains("Unpacking the project archive..."); }, 20000));
        // One event holds two lines joined by an escaped line break; each arrives as a line of its own.
        QVERIFY(visit.logs().contains("\nMachine reserved.\nUnpacking the project archive...\n"));
        // Follows the build to its end, so that none is left running on the service for the next
        // test.
        QVERIFY(visit.waitStatus("succeeded"));
    }

    // The finished rows take demo builds, while "config" needs a build started for the row. Only
    // that row expects an open stream and connection details. All rows expect the service's own
    // first log line and not the start line of a build just started.
    void openedFromList_eachState_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<bool>("streamOpen");
        QTest::addColumn<bool>("connectionDetails");
        QTest::addColumn<QString>("logStart");
        QTest::newRow("succeeded") << "ad hoc"
                                   << "succeeded" << false << false << "Build created.\n";
        QTest::newRow("failed") << "development"
                                << "failed" << false << false << "Build created.\n";
        QTest::newRow("stopped") << "configuration"
                                 << "stopped" << false << false << "Build created.\n";
        QTest::newRow("config") << "configuration"
                                << "config" << true << true << "Build created.\n";
    }

    void openedFromList_eachState()
    {
        QFETCH(QString, type);
        QFETCH(QString, statusCode);
        QFETCH(bool, streamOpen);
        QFETCH(bool, connectionDetails);
        QFETCH(QString, logStart);
        const bool running = statusCode == u"config";
        const Build build = running ? listedBuild(type, statusCode) : demoBuild(type, statusCode);

        Visit visit(m_session.builds(), build, true);
        QVERIFY(visit.waitLoaded());
        QCOMPARE(visit.viewModel->currentBuild()->key, build.key);
        QCOMPARE(visit.viewModel->streamOpen(), streamOpen);
        QCOMPARE(visit.viewModel->connectionDetails().has_value(), connectionDetails);
        QVERIFY2(visit.logs().startsWith(logStart), qPrintable(visit.logs()));
        // A build that was final when the page opened did not become final during the visit, so
        // nothing is reported.
        QVERIFY(visit.finals.isEmpty());

        // Leaving a listed build stops nothing, and its row shows where it stands.
        QVERIFY(wait(visit.viewModel->leaveByBackArrow()));
        QVERIFY(m_platform->dialogs->requests.isEmpty());
        QVERIFY(!visit.viewModel->streamOpen());
        // Leaving did not stop the running build, so it is stopped here once that has been
        // checked.
        if (running) {
            QVERIFY(statusOnService(*build.key) != u"stopped");
            wait(BuildServices::buildStop(*build.key));
        }
    }

    void stopBuild_showsTheStoppedBuild()
    {
        Visit visit(m_session.builds(), startBuild("configuration"), false);
        QVERIFY(visit.waitStatus("config"));
        // The details come from a request of their own, made after the status is known, so they
        // are waited for separately.
        QVERIFY(QTest::qWaitFor([&] { return visit.viewModel->connectionDetails().has_value(); }, 10000));

        // The checks that follow do not wait: when the task ends, the page must already show the
        // stopped build and have closed its stream.
        wait(visit.viewModel->stopBuild());
        QCOMPARE(visit.viewModel->currentBuild()->statusCode, QStringLiteral("stopped"));
        QVERIFY(!visit.viewModel->stopping());
        QVERIFY(!visit.viewModel->streamOpen());
        QCOMPARE(statusOnService(*visit.viewModel->openedBuild().key), QStringLiteral("stopped"));

        // A second stop is refused by the service: its detail is shown.
        wait(visit.viewModel->stopBuild());
        QCOMPARE(m_platform->toasts->toasts.size(), 1);
        QCOMPARE(m_platform->toasts->toasts.first().message, QStringLiteral("The build is not running."));
        // The refusal leaves the displayed build as it was.
        QCOMPARE(visit.viewModel->currentBuild()->statusCode, QStringLiteral("stopped"));
    }

    void backArrow_onARunningBuildJustStarted_asks_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("No keeps it running") << false;
        QTest::newRow("Yes stops it") << true;
    }

    void backArrow_onARunningBuildJustStarted_asks()
    {
        QFETCH(bool, answer);
        Visit visit(m_session.builds(), startBuild("configuration"), false);
        // openedBuild() is the build the page was given and is there from the start, unlike
        // currentBuild(), which needs an answered fetch.
        const QString key = *visit.viewModel->openedBuild().key;
        QVERIFY(visit.waitStatus("config"));
        m_platform->dialogs->setNextAnswer(answer);

        // The result says whether the page may be left, so here it equals the answer: "No" gives
        // false and the user stays.
        QCOMPARE(wait(visit.viewModel->leaveByBackArrow()), answer);
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        QCOMPARE(m_platform->dialogs->requests.first().title, QStringLiteral("Quit ongoing build"));
        QCOMPARE(m_platform->dialogs->requests.first().content,
                 QStringLiteral("Are your sure to interrupt your build ?"));
        QCOMPARE(m_platform->dialogs->requests.first().confirmText, QStringLiteral("Yes"));
        QCOMPARE(m_platform->dialogs->requests.first().cancelText, QStringLiteral("No"));
        if (answer) {
            QCOMPARE(statusOnService(key), QStringLiteral("stopped"));
            // The provider's list is read without fetching it here, so leaving the page must have
            // brought it up to date, with this build first.
            QCOMPARE(m_session.builds().builds()->first().key, key);
            QCOMPARE(m_session.builds().builds()->first().statusCode, QStringLiteral("stopped"));
        } else {
            QVERIFY(visit.viewModel->streamOpen());
            QCOMPARE(statusOnService(key), QStringLiteral("config"));
            // After "No" the build goes on, so the test stops it.
            wait(visit.viewModel->stopBuild());
        }
    }

    // A build just started is asked about only while it runs. Once it has succeeded, the back
    // arrow leaves without a dialog, and the list shows the final status.
    void backArrow_onAFinishedBuildJustStarted_leavesWithoutAsking()
    {
        Visit visit(m_session.builds(), startBuild("ad-hoc"), false);
        QVERIFY(visit.waitStatus("succeeded"));
        QVERIFY(wait(visit.viewModel->leaveByBackArrow()));
        QVERIFY(m_platform->dialogs->requests.isEmpty());
        QCOMPARE(m_session.builds().builds()->first().key, visit.viewModel->openedBuild().key);
        QCOMPARE(m_session.builds().builds()->first().statusCode, QStringLiteral("succeeded"));
    }

    void windowClose_stopsABuildJustStarted_thenCloses()
    {
        Visit visit(m_session.builds(), startBuild("configuration"), false);
        const QString key = *visit.viewModel->openedBuild().key;
        QVERIFY(visit.waitStatus("config"));
        {
            // The handler holds the window open from its construction. A close request then stops
            // the build first and closes the window afterwards, without the question the back
            // arrow asks.
            BuildDetailWindowHandler handler(*visit.viewModel);
            QVERIFY(m_platform->windowClose->isPreventClose());
            m_platform->windowClose->requestClose();
            m_platform->windowClose->requestClose(); // ignored while the first runs
            QVERIFY(QTest::qWaitFor([&] { return m_platform->windowClose->closedForGood > 0; }, 15000));
            // Gives a second close time to happen, so that the count of 1 also covers the repeated
            // request.
            QTest::qWait(100);
            QCOMPARE(m_platform->windowClose->closedForGood, 1);
            QVERIFY(m_platform->dialogs->requests.isEmpty());
        }
        QCOMPARE(statusOnService(key), QStringLiteral("stopped"));
    }

    void windowClose_afterThePageWent_closesAtOnce()
    {
        {
            Visit visit(m_session.builds(), demoBuild("ad hoc", "succeeded"), true);
            BuildDetailWindowHandler handler(*visit.viewModel);
            QVERIFY(m_platform->windowClose->isPreventClose());
        }
        // Leaving the scope destroys the handler before the view model it refers to, and the
        // window is no longer held. The next request closes it at once, with no wait before the
        // count is read.
        QVERIFY(!m_platform->windowClose->isPreventClose());
        m_platform->windowClose->requestClose();
        QCOMPARE(m_platform->windowClose->closedForGood, 1);
    }

    void signOut_stopsABuildJustStarted_beforeTheTokenGoes()
    {
        Visit visit(m_session.builds(), startBuild("configuration"), false);
        const QString key = *visit.viewModel->openedBuild().key;
        QVERIFY(visit.waitStatus("config"));
        // Visit does not pass user changes on, so the test does. With the view model as context,
        // the connection ends when the page does.
        connect(&m_session.users(), &UserProvider::changed, visit.viewModel.get(),
                [&] { visit.viewModel->updateProviders(m_session.users()); });

        wait(m_session.users().logout());
        QVERIFY(!visit.viewModel->streamOpen());
        QVERIFY(m_platform->toasts->toasts.isEmpty()); // the stop went out with the token
        // Signing out took the token away, and the service can be asked for the status only with
        // one.
        m_session.useToken();
        QCOMPARE(statusOnService(key), QStringLiteral("stopped"));
        // The session is shared, so the tests that follow need its user back.
        m_session.users().setConnectedUser(User{"demo", "demo@tarnix.local", "Pro"});
    }

    void firstFetchFailed_leavingStillStopsTheOpenedBuild()
    {
        const Build build = startBuild("configuration");
        QVERIFY(reachesStatus(*build.key, "config"));
        // The first fetch and the stream are refused.
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{"refused.token.value"}));
        Visit visit(m_session.builds(), build, false);
        QTest::qWait(500);
        // With both requests refused the page has no fetched build and is still loading; only
        // openedBuild() can tell leaveByBackArrow() what to stop.
        QVERIFY(!visit.viewModel->currentBuild());
        QVERIFY(visit.viewModel->loading());

        // The stop request needs a valid token again. The dialog gets the "Yes" that init() set.
        m_session.useToken();
        QVERIFY(wait(visit.viewModel->leaveByBackArrow()));
        QCOMPARE(m_platform->dialogs->requests.size(), 1);
        QCOMPARE(statusOnService(*build.key), QStringLiteral("stopped"));
    }

    // Closing the page while its requests and stream are in flight leaves the
    // user with nothing shown, and an exit already on its way still stops the build.
    void closedWhileInFlight_data()
    {
        QTest::addColumn<QString>("inFlight");
        QTest::newRow("start") << "start";
        QTest::newRow("stop") << "stop";
        QTest::newRow("connect") << "connect";
        QTest::newRow("exit") << "exit";
    }

    void closedWhileInFlight()
    {
        QFETCH(QString, inFlight);
        Visit visit(m_session.builds(), startBuild("configuration"), false);
        const QString key = *visit.viewModel->openedBuild().key;
        QVERIFY(visit.waitStatus("config"));
        // Pausing comes before the request, so that no answer can arrive while the page lives. The
        // 100 ms let the request go out, reset() destroys the view model under it, and resume()
        // lets the service answer when nobody is left to receive it.
        m_service.pause();
        if (inFlight == u"stop")
            startDetached(visit.viewModel->stopBuild(), visit.viewModel.get());
        else if (inFlight == u"connect")
            startDetached(visit.viewModel->buildConnect(), visit.viewModel.get());
        else if (inFlight == u"exit")
            startDetached(visit.viewModel->exitPage(), visit.viewModel.get());
        else
            startDetached(visit.viewModel->fetchBuildInfo(), visit.viewModel.get());
        QTest::qWait(100);
        visit.viewModel.reset();
        m_service.resume();
        QTest::qWait(500);
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        // A stop or an exit must reach the service even though the page is gone. In the other two
        // cases nothing stopped the build, so the test does.
        if (inFlight == u"stop" || inFlight == u"exit")
            QVERIFY(reachesStatus(key, "stopped"));
        else
            wait(BuildServices::buildStop(key));
    }
};

// Runs the tests on a QCoreApplication, without a display. The .moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBuildDetail)
#include "tst_build_detail.moc"
