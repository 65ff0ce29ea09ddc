// `tarnix build --wait` through an outage: a proxy between the command and the
// local service cuts every connection while the build runs and comes back once it
// has ended. The command prints the whole log once and ends with the build's
// result. A token that expires during the wait ends it as a refused credential.

#include "cutting_proxy.h"
#include "local_service.h"
#include "project_fixture.h"
#include "service_probe.h"
#include "tarnix_run.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// A Flutter project the service builds.
void writeProject(const ProjectFixture &project)
{
    ProjectFixture::writeFile(project.inProject("pubspec.yaml"), "name: demo_app\nversion: 1.2.3+7\n");
    ProjectFixture::writeFile(project.inProject("lib/main.dart"), ProjectFixture::text(2000));
    ProjectFixture::writeFile(project.inProject(".tarnix"), "flutter=3.24.5\n");
}

QStringList buildWaitArguments(const ProjectFixture &project, const QString &service, const QString &token)
{
    const QString application =
        ServiceProbe::get(service, "/api/v1/applications/", token).array().first()["key"].toString();
    return {"build", project.folder(), "--type", "development", "--app", application, "--wait"};
}

} // namespace

class TestTarnixOutage : public QObject {
    Q_OBJECT

private slots:
    void buildWait_cutWhileRunning_restoredAfterTheEnd_printsTheWholeLogOnce_data()
    {
        QTest::addColumn<CuttingProxy::WhileCut>("whileCut");
        QTest::newRow("connections refused") << CuttingProxy::WhileCut::refuse;
        QTest::newRow("connections unanswered") << CuttingProxy::WhileCut::hold;
    }

    void buildWait_cutWhileRunning_restoredAfterTheEnd_printsTheWholeLogOnce()
    {
        QFETCH(CuttingProxy::WhileCut, whileCut);
        LocalService service{{"--speed", "2"}};
        QVERIFY(service.isRunning());
        CuttingProxy proxy(quint16(QUrl(service.address()).port()));
        const QString token = ServiceProbe::demoToken(service.address());
        ProjectFixture project;
        writeProject(project);

        TarnixRun run(buildWaitArguments(project, service.address(), token), proxy.address(), token);
        QVERIFY2(QTest::qWaitFor([&] { return run.out.contains("Machine reserved.\n"); }, 30000), run.err.constData());
        proxy.cut(whileCut);
        const QString key = run.key();
        QVERIFY(QTest::qWaitFor([&] { return ServiceProbe::statusCode(service.address(), token, key) == u"succeeded"; },
                                20000));
        QTest::qWait(500);
        QVERIFY(run.running());
        if (whileCut == CuttingProxy::WhileCut::refuse)
            QVERIFY2(run.err.contains("connection lost, retrying in "), run.err.constData());

        QVERIFY(proxy.restore());
        QVERIFY2(run.finishes(30000), run.err.constData());
        QCOMPARE(run.exitCode(), 0);
        TarnixRun log({"logs", key}, service.address(), token);
        QVERIFY(log.finishes(30000));
        QVERIFY(log.out.endsWith("Build succeeded.\n"));
        QCOMPARE(run.out, log.out); // every line, once, in order
        QVERIFY2(!run.err.contains("must only be called once"), run.err.constData());
    }

    void buildWait_tokenExpiresDuringTheWait_endsAsARefusedCredential()
    {
        // The build outlasts the token by several seconds.
        LocalService service{{"--speed", "0.4", "--token-lifetime", "6"}};
        QVERIFY(service.isRunning());
        const QString token = ServiceProbe::demoToken(service.address());
        ProjectFixture project;
        writeProject(project);

        TarnixRun run(buildWaitArguments(project, service.address(), token), service.address(), token);
        QVERIFY2(run.finishes(40000), run.err.constData());
        QCOMPARE(run.exitCode(), 3);
        // Refused while waiting, not while starting.
        QVERIFY2(run.err.contains(" started.\n"), run.err.constData());
        QVERIFY2(run.err.contains("The service refused the credential"), run.err.constData());
        QVERIFY2(!run.err.contains("must only be called once"), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestTarnixOutage)
#include "tst_tarnix_outage.moc"
