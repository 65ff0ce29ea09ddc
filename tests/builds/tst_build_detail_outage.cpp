// The build detail's view model through an outage: a proxy between it and the
// local service cuts every connection while the build runs and comes back once
// the build has ended. The page ends on the build's real final state, with the
// whole log once.

#include "builds/build_provider.h"
#include "builds/build_services.h"
#include "builds/view_models/build_detail_view_model.h"
#include "commons/http/api_request.h"
#include "commons/locator.h"
#include "cutting_proxy.h"
#include "fake_platform.h"
#include "local_service.h"
#include "project_changes.h"
#include "service_probe.h"
#include "user/token_manager.h"
#include "user/user_provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

} // namespace

class TestBuildDetailOutage : public QObject {
    Q_OBJECT

private:
    LocalService m_service{{"--speed", "2"}};
    std::unique_ptr<CuttingProxy> m_proxy;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<UserProvider> m_users;
    std::unique_ptr<BuildProvider> m_builds;
    QTemporaryDir m_project;
    QString m_archive;
    QString m_token;
    QString m_application;

    Build startBuild()
    {
        const BuildStartRequest request{.application = m_application,
                                        .buildType = "development",
                                        .flutterVersion = "3.24.5",
                                        .mode = "release",
                                        .archivePath = m_archive};
        Build build = *wait(BuildServices::buildStart(request)).data;
        build.statusCode = "in_progress";
        return build;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        m_proxy = std::make_unique<CuttingProxy>(quint16(QUrl(m_service.address()).port()));
        QVERIFY(m_proxy->port() != 0);
        qputenv("TARNIX_API_URL", m_proxy->address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        m_token = wait(TokenManager::generateNewToken("demo@tarnix.local", "tarnix-demo")).data->token;
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{m_token}));
        m_application =
            wait(APIRequest::get("api/v1/applications/")).data->toArray().first().toObject().value("key").toString();
        m_archive = m_project.filePath(".app.zip");
        QVERIFY(writeZip(m_archive, {{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"}}));
        m_users = std::make_unique<UserProvider>();
        m_users->setConnectedUser(User{"demo", "demo@tarnix.local", "Pro"});
        m_builds = std::make_unique<BuildProvider>(*m_users);
    }

    void init()
    {
        // A reply failed twice, or read once ended, says so on Qt's own channel.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once|device not open")));
    }

    void cleanup() { QVERIFY(m_proxy->restore()); }

    void cutWhileRunning_restoredAfterTheEnd_endsOnTheFinalState_data()
    {
        QTest::addColumn<CuttingProxy::WhileCut>("whileCut");
        QTest::newRow("connections refused") << CuttingProxy::WhileCut::refuse;
        QTest::newRow("connections unanswered") << CuttingProxy::WhileCut::hold;
    }

    void cutWhileRunning_restoredAfterTheEnd_endsOnTheFinalState()
    {
        QFETCH(CuttingProxy::WhileCut, whileCut);
        BuildDetailViewModel viewModel(*m_builds, startBuild(), std::nullopt, false);
        const QString key = *viewModel.openedBuild().key;
        viewModel.setReconnectBaseDelay(100);
        QList<Build> finals;
        connect(&viewModel, &BuildDetailViewModel::buildBecameFinal, &viewModel,
                [&](const Build &final) { finals.append(final); });
        QVERIFY(QTest::qWaitFor(
            [&] {
                return viewModel.currentBuild() && viewModel.currentBuild()->statusCode == u"in_progress"
                       && viewModel.logs().text().contains("Machine reserved.");
            },
            20000));

        m_proxy->cut(whileCut);
        QVERIFY(QTest::qWaitFor(
            [&] { return ServiceProbe::statusCode(m_service.address(), m_token, key) == u"succeeded"; }, 20000));
        QTest::qWait(500);
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("in_progress"));
        QCOMPARE(viewModel.streamNotice().startsWith(u"Connection lost, reconnecting in "), true);

        QVERIFY(m_proxy->restore());
        // The whole log fetched at the end ends without a line break.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return viewModel.currentBuild()->statusCode == u"succeeded"
                       && viewModel.logs().text().endsWith("Build succeeded.");
            },
            20000));
        QVERIFY(!viewModel.streamOpen());
        QVERIFY(!viewModel.loading());
        QVERIFY(viewModel.streamNotice().isEmpty());
        QCOMPARE(finals.size(), 1);
        const auto whole = wait(viewModel.fetchWholeLog());
        QVERIFY(whole);
        QCOMPARE(viewModel.logs().text(), whole->text());
        QVERIFY(viewModel.logs().text().startsWith("Build created.\n"));
        QCOMPARE(viewModel.logs().text().count("Machine reserved."), 1);
        QVERIFY(m_platform->toasts->toasts.isEmpty());
        // A fetch still under way would outlive the page at the test's end.
        QVERIFY(QTest::qWaitFor([&] { return !viewModel.fetching(); }, 20000));
    }
};

QTEST_GUILESS_MAIN(TestBuildDetailOutage)
#include "tst_build_detail_outage.moc"
