// The build detail's view model through an outage: a proxy between it and the
// local service cuts every connection while the build runs and comes back once
// the build has ended. The page ends on the build's real final state, with the
// whole log once.

#include "builds/build_provider.h"
#include "builds/view_models/build_detail_view_model.h"
#include "cutting_proxy.h"
#include "demo_build_session.h"
#include "fake_platform.h"
#include "local_service.h"
#include "service_probe.h"

#include <QRegularExpression>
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
    DemoBuildSession m_session;

    Build startBuild() { return m_session.startBuild("development"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.isRunning(), m_service.output().constData());
        m_proxy = std::make_unique<CuttingProxy>(quint16(QUrl(m_service.address()).port()));
        QVERIFY(m_proxy->port() != 0);
        qputenv("TARNIX_API_URL", m_proxy->address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        QVERIFY(m_session.signIn());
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
        BuildDetailViewModel viewModel(m_session.builds(), startBuild(), std::nullopt, false);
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
            [&] { return ServiceProbe::statusCode(m_service.address(), m_session.token(), key) == u"succeeded"; }, 20000));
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
