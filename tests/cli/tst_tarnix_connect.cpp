// `tarnix connect` and `tarnix build --type configuration --wait` against the local
// service, whose configuration builds hand out a real OpenSSH server on loopback as
// their Mac: the details without the passwords (no terminal here), the SSH tunnel
// with the host key the service lists, and how each wait ends.

#include "interruptions.h"
#include "local_service.h"
#include "loopback_peers.h"
#include "project_fixture.h"
#include "service_probe.h"
#include "tarnix_run.h"
#include "test_sshd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the tarnix command against one local service and one SSH server that the whole class
// shares, and checks its output, its exit code and whether the forwarded port opens and closes.
// initTestCase fills in the service, the token and the project before a test reads them. A tunnel
// test has an echo server on the near side, waits until standard error announces the tunnel, and
// then ends it from outside, by stopping the build or by interrupting the command.
constexpr int runLimit = 60000;

bool saysTunnelUp(const TarnixRun &run)
{
    return run.err.contains("SSH tunnel up: port ");
}

} // namespace

class TestTarnixConnect : public QObject {
    Q_OBJECT

private:
    // Declared before the service that is built from it, so it is destroyed after the service.
    std::unique_ptr<TestSshd> m_sshd;
    std::unique_ptr<LocalService> m_service;
    QString m_token;
    QTemporaryDir m_config;
    ProjectFixture m_project;

    // Dereferences m_service, which is null until initTestCase has made it.
    std::unique_ptr<TarnixRun> tarnix(const QStringList &arguments) const
    {
        return std::make_unique<TarnixRun>(arguments, m_service->address(), m_token);
    }

    // A configuration build just started, still on its way to its Mac.
    QString startConfiguration() const
    {
        const auto run = tarnix({"build", m_project.folder(), "--type", "configuration"});
        // A failure is only a warning here, because QVERIFY returns without a value and so does
        // not fit a function that returns a QString. Callers notice it by the key they get.
        if (!run->finishes(runLimit) || run->exitCode() != 0)
            qWarning() << run->err;
        // Standard output is taken as the key alone; trimming drops the line end, which would
        // otherwise travel into the next command's arguments.
        return QString::fromUtf8(run->out).trimmed();
    }

    // A failed check marks the test as failed but returns from this helper only, so the calling
    // test carries on with its next line.
    void stop(const QString &key) const
    {
        const auto run = tarnix({"stop", key});
        QVERIFY(run->finishes(runLimit));
        QVERIFY2(run->exitCode() == 0, (key.toUtf8() + ": " + run->err).constData());
    }

    // Sends bytes into the Mac's end of the tunnel, which the echo server here answers.
    static void exchangeThrough(int remotePort)
    {
        // The SSH server runs on loopback, so the Mac's end of the tunnel is a port of this
        // machine. The bytes go in there, through the tunnel to the echo server behind
        // --tunnel-port, and back the same way.
        LoopbackClient client(remotePort);
        QVERIFY(client.isConnected());
        QCOMPARE(client.exchange("through the Mac"), QByteArray("through the Mac"));
    }

private slots:
    void initTestCase()
    {
        const QString unavailable = TestSshd::unavailableReason();
        // Skipping in initTestCase skips the tests of the whole class.
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        // Host keys are pinned in a config folder of the test's, which tarnix inherits.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_sshd = std::make_unique<TestSshd>();
        QVERIFY2(m_sshd->isRunning(), m_sshd->log().constData());
        m_service = serviceWithMachine(*m_sshd, "4");
        QVERIFY2(m_service->isRunning(), m_service->output().constData());
        m_token = ServiceProbe::demoToken(m_service->address());
        QVERIFY(!m_token.isEmpty());
        ProjectFixture::writeFile(m_project.inProject("pubspec.yaml"), "name: demo_app\nversion: 1.2.3+7\n");
        ProjectFixture::writeFile(m_project.inProject("lib/main.dart"), ProjectFixture::text(500));
        // Gives the Flutter version, which the build commands here do not pass as an option.
        ProjectFixture::writeFile(m_project.inProject(".tarnix"), "flutter=3.24.5\n");
    }

    void connect_withTunnel_forwardsTheMacsPort_untilTheBuildIsStopped()
    {
        EchoServer echo;
        // Chosen by the test and passed as --tunnel-remote-port, so that it knows where to
        // connect.
        const int remotePort = freeLoopbackPort();
        const QString key = startConfiguration();
        QVERIFY(!key.isEmpty());
        const auto run = tarnix({"connect", key, "--tunnel-port", QString::number(echo.port()), "--tunnel-host",
                                 "127.0.0.1", "--tunnel-remote-port", QString::number(remotePort)});
        QVERIFY2(QTest::qWaitFor([&] { return saysTunnelUp(*run); }, runLimit), run->err.constData());
        QVERIFY2(run->err.contains(m_sshd->hostKeyFingerprint().toUtf8()), run->err.constData());
        QVERIFY2(run->out.contains("VNC: vnc://127.0.0.1:"), run->out.constData());
        QVERIFY(run->out.contains("user: tarnix\n"));
        // Off a terminal, neither password reaches the output.
        QVERIFY(run->out.contains("RustDesk password: (printed on a terminal only)\n"));
        // The leading line break ties the match to the start of a line; without it the RustDesk
        // line above would satisfy this check too.
        QVERIFY(run->out.contains("\npassword: (printed on a terminal only)\n"));
        QVERIFY(!(run->out + run->err).contains(TestSshd::password().toUtf8()));
        exchangeThrough(remotePort);

        stop(key);
        QVERIFY2(run->finishes(runLimit), run->err.constData());
        QCOMPARE(run->exitCode(), 0);
        QVERIFY2(run->err.contains("its Mac is gone"), run->err.constData());
        // The port may close a little after the command has ended, so new connections are tried
        // until one fails, for up to 10 seconds.
        QVERIFY(QTest::qWaitFor([&] { return !LoopbackClient(remotePort).isConnected(); }, 10000));
    }

    void connect_interrupted_closesTheTunnel_andSaysHowToConnectAgain()
    {
        EchoServer echo;
        const int remotePort = freeLoopbackPort();
        const QString key = startConfiguration();
        // No --tunnel-host here, unlike the test above, so this also covers the command's own
        // choice of host.
        const auto run = tarnix({"connect", key, "--tunnel-port", QString::number(echo.port()), "--tunnel-remote-port",
                                 QString::number(remotePort)});
        QVERIFY2(QTest::qWaitFor([&] { return saysTunnelUp(*run); }, runLimit), run->err.constData());
        run->interrupt(Interruptions::keyboard());
        QVERIFY(run->finishes(runLimit));
        // 130 is the shell convention for an interrupted command: 128 plus 2, the number of
        // SIGINT.
        QCOMPARE(run->exitCode(), 130);
        QVERIFY2(run->err.contains("tarnix connect " + key.toUtf8()), run->err.constData());
        QVERIFY(QTest::qWaitFor([&] { return !LoopbackClient(remotePort).isConnected(); }, 10000));
        // The interrupt ends the command and its tunnel but not the build, which is why the test
        // still has to stop it.
        QCOMPARE(ServiceProbe::statusCode(m_service->address(), m_token, key), QStringLiteral("config"));
        stop(key);
    }

    void connectJson_withoutTunnel_waitsForTheMac_andPrintsItsDetails()
    {
        const QString key = startConfiguration();
        const auto run = tarnix({"connect", key, "--json"});
        QVERIFY(run->finishes(runLimit));
        QCOMPARE(run->exitCode(), 0);
        QVERIFY2(run->err.contains("Waiting for the Mac of build " + key.toUtf8()), run->err.constData());
        // The whole of standard output is parsed, so a stray line of progress there would give an
        // empty object and fail the key comparison.
        const QJsonObject details = QJsonDocument::fromJson(run->out).object();
        QCOMPARE(details.value("key").toString(), key);
        QVERIFY(details.value("vnc").toString().startsWith("vnc://127.0.0.1:"));
        QCOMPARE(details.value("user").toString(), QStringLiteral("tarnix"));
        QVERIFY(!details.value("rustdesk_id").toString().isEmpty());
        // In JSON the passwords are left out altogether, not replaced by the note that the plain
        // output prints.
        QVERIFY(!details.contains("rustdesk_password"));
        QVERIFY(!details.contains("password"));
        stop(key);
    }

    void buildWait_configurationWithTunnel_forwardsUntilStopped_andEndsWell()
    {
        EchoServer echo;
        const int remotePort = freeLoopbackPort();
        const auto run = tarnix({"build", m_project.folder(), "--type", "configuration", "--tunnel-host", "127.0.0.1",
                                 "--tunnel-port", QString::number(echo.port()), "--tunnel-remote-port",
                                 QString::number(remotePort), "--wait"});
        QVERIFY2(QTest::qWaitFor([&] { return saysTunnelUp(*run); }, runLimit), run->err.constData());
        QVERIFY(run->out.contains("Remote access is ready"));
        QVERIFY(run->out.contains("VNC: vnc://127.0.0.1:"));
        exchangeThrough(remotePort);

        // This build was started by the waiting command itself, so its key comes from that run and
        // not from startConfiguration.
        stop(run->key());
        QVERIFY2(run->finishes(runLimit), run->err.constData());
        // Stopped is how a configuration build ends.
        QVERIFY2(run->exitCode() == 0, run->err.constData());
        QVERIFY(QTest::qWaitFor([&] { return !LoopbackClient(remotePort).isConnected(); }, 10000));
    }

    void connect_refusesWhatHasNoMacToReach_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("an ad hoc build") << "ad-hoc" << QStringList{} << 2 << "only a configuration build";
        QTest::newRow("a stopped configuration build") << "stopped" << QStringList{} << 1 << "has already ended";
        // Every text contains the empty message, so this row rests on the exit code and the empty
        // standard output.
        QTest::newRow("an unknown build") << "unknown" << QStringList{} << 4 << "";
        // 70000 is above 65535, the highest TCP port.
        QTest::newRow("a port that is none")
            << "configuration" << QStringList{"--tunnel-port", "70000"} << 2 << "--tunnel-port 70000 is no port";
        QTest::newRow("a tunnel host without port")
            << "configuration" << QStringList{"--tunnel-host", "127.0.0.1"} << 2 << "--tunnel-host needs --tunnel-port";
    }

    void connect_refusesWhatHasNoMacToReach()
    {
        QFETCH(QString, build);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Stays as it is for the unknown row. It would also stay if the service listed no Ad Hoc
        // build, and that row would then fail on its exit code.
        QString key = QStringLiteral("nosuchbuild");
        if (build == u"ad-hoc") {
            for (const QJsonValue &record :
                 ServiceProbe::get(m_service->address(), "/api/v1/builds/", m_token).array()) {
                // There is no break, so the last Ad Hoc build in the list is the one used.
                if (record["build_type"].toString() == u"Ad Hoc")
                    key = record["key"].toString();
            }
        } else if (build != u"unknown") {
            // Reached by the stopped row and by both configuration rows; the latter need a live
            // build, so that only their options can be the reason for the refusal.
            key = startConfiguration();
            if (build == u"stopped")
                stop(key);
        }
        const auto run = tarnix(QStringList{"connect", key} + options);
        QVERIFY(run->finishes(runLimit));
        QCOMPARE(run->exitCode(), exitCode);
        QVERIFY2(run->err.contains(message.toUtf8()), run->err.constData());
        QVERIFY(run->out.isEmpty());
        // The stopped row has already ended its build, and the other two started none.
        if (build == u"configuration")
            stop(key);
    }
};

QTEST_GUILESS_MAIN(TestTarnixConnect)
#include "tst_tarnix_connect.moc"
