// The build page's SSH tunnel against a real OpenSSH server on loopback: its
// attempts (kept, replaced, cancelled, refused for the machine's host key) and a
// configuration build of the local service, whose machine is that sshd, through
// connect with its host key, tunnel and stop.

#include "builds/build_provider.h"
#include "builds/tunnel/host_key_pins.h"
#include "builds/view_models/build_detail_view_model.h"
#include "builds/view_models/tunnel_attempts.h"
#include "commons/locator.h"
#include "demo_build_session.h"
#include "dev_log_capture.h"
#include "l10n/l10n.h"
#include "fake_platform.h"
#include "local_service.h"
#include "loopback_peers.h"
#include "test_sshd.h"
#include "user/user_provider.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opens SSH attempts between loopback ports and watches them from both ends: the state the attempt
// reports, and whether bytes sent to the remote port come back from an echo server. initTestCase
// starts the shared sshd, the service that uses it as a machine, and the session, in that order;
// the cases then make their own attempts or view model on top. Attempts move on only while events
// are processed, so the cases poll through the event loop. A captured log tells what the state
// cannot, such as how often an attempt was started.
template<typename Task>
auto wait(Task &&task)
{
    return QCoro::waitFor(std::forward<Task>(task));
}

// Pinned in the config folder, as the page does, unless the machine's keys are listed.
SshTunnelSettings settingsFor(int sshPort, int remotePort, int localPort, const QStringList &listed = {})
{
    // The pins path is asked for on each call, so call this only after initTestCase has set
    // XDG_CONFIG_HOME.
    return SshTunnelSettings{"127.0.0.1", sshPort, TestSshd::password(),    remotePort, "localhost",
                             localPort,   listed,  defaultHostKeyPinsFile()};
}

// True once the state is seen, false after 20 seconds. The state is polled, so one that lasts only
// a moment can be missed: wait for states the attempt stays in.
bool reachesState(const TunnelAttempts &tunnel, TunnelAttempts::State state)
{
    return QTest::qWaitFor([&] { return tunnel.state() == state; }, 20000);
}

} // namespace

class TestBuildDetailTunnel : public QObject {
    Q_OBJECT

private:
    QString m_unavailable;
    // Declared before the service that uses it as a machine, so it is destroyed after it.
    std::unique_ptr<TestSshd> m_sshd;
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<FakePlatform> m_platform;
    DemoBuildSession m_session;
    QTemporaryDir m_config;

    Build startConfiguration() { return m_session.startBuild("configuration", "debug"); }

private slots:
    void initTestCase()
    {
        // Asked before anything is started: QSKIP here skips all the cases, so none of them meets
        // the null pointers.
        m_unavailable = TestSshd::unavailableReason();
        if (!m_unavailable.isEmpty())
            QSKIP(qPrintable(m_unavailable));
        // Host keys are pinned here rather than in the user's own config folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_sshd = std::make_unique<TestSshd>();
        QVERIFY2(m_sshd->isRunning(), m_sshd->log().constData());
        // The service is handed the running sshd as its builds' machine, so the sshd has to be up
        // first.
        m_service = serviceWithMachine(*m_sshd, "4");
        QVERIFY2(m_service->isRunning(), m_service->output().constData());
        qputenv("TARNIX_API_URL", m_service->address().toUtf8());
        m_platform = std::make_unique<FakePlatform>();
        QVERIFY(m_session.signIn());
    }

    void sameTarget_keepsTheTunnelThatIsUp()
    {
        EchoServer echo;
        const SshTunnelSettings settings = settingsFor(m_sshd->port(), freeLoopbackPort(), echo.port());
        DevLogCapture log;
        TunnelAttempts tunnel;
        tunnel.open(settings);
        QVERIFY(reachesState(tunnel, TunnelAttempts::State::forwarding));
        // A restarted attempt would be back in connecting here, because no events are processed
        // between this call and the state check.
        tunnel.open(settings);
        QCOMPARE(tunnel.state(), TunnelAttempts::State::forwarding);
        // Counts whole lines equal to this text, not lines that contain it. A second attempt would
        // make it 2 even if it ended up forwarding as well.
        QCOMPARE(log.lines().count("Try to open SSH"), 1);

        LoopbackClient client(settings.remotePort);
        QCOMPARE(client.exchange("still the first"), QByteArray("still the first"));
        wait(tunnel.close());
        QCOMPARE(tunnel.state(), TunnelAttempts::State::closed);
        QVERIFY(log.contains("Closed ssh tunnel."));
    }

    void closeWhileConnecting_cancelsTheAttempt()
    {
        const int remotePort = freeLoopbackPort();
        DevLogCapture log;
        TunnelAttempts tunnel;
        tunnel.open(settingsFor(m_sshd->port(), remotePort, freeLoopbackPort()));
        // Nothing has run the event loop since open, so the attempt cannot have got past
        // connecting and the close really meets it half way.
        QCOMPARE(tunnel.state(), TunnelAttempts::State::connecting);
        wait(tunnel.close());
        QCOMPARE(tunnel.state(), TunnelAttempts::State::closed);
        // Gives an attempt that survived the close time to log its forwarding or take the remote
        // port. Without this wait the two checks below would pass too early to mean anything.
        QTest::qWait(300);
        QVERIFY(!log.contains("Forwarding remote port"));
        QVERIFY(!LoopbackClient(remotePort).isConnected());
    }

    void replacedAttempt_failingLater_leavesTheNewOneAlone()
    {
        EchoServer echo;
        DevLogCapture log;
        TunnelAttempts tunnel;
        tunnel.open(settingsFor(freeLoopbackPort(), freeLoopbackPort(), echo.port())); // no machine there
        const SshTunnelSettings second = settingsFor(m_sshd->port(), freeLoopbackPort(), echo.port());
        tunnel.open(second);
        QVERIFY(reachesState(tunnel, TunnelAttempts::State::forwarding));
        // The replaced attempt ends: failing, where its connection failed before the
        // close reached it, or closed (under Wine the close comes first).
        QVERIFY2(
            QTest::qWaitFor([&] { return log.contains("ERROR SSH OPEN: ") || log.contains("Closed ssh tunnel."); }),
            qPrintable(log.lines().join(u'\n')));
        // The first attempt's end is in the log by now; this leaves time for it to reach the
        // tunnel object, whose state and failure text must remain those of the second attempt.
        QTest::qWait(200);
        QCOMPARE(tunnel.state(), TunnelAttempts::State::forwarding);
        QVERIFY(tunnel.failure().isEmpty());
        LoopbackClient client(second.remotePort);
        QCOMPARE(client.exchange("new one"), QByteArray("new one"));
    }

    void hostKeyNotAmongTheListedOnes_failsTheAttempt()
    {
        TestSshd other; // another machine, with another host key
        QVERIFY2(other.isRunning(), other.log().constData());
        DevLogCapture log;
        TunnelAttempts tunnel;
        const int remotePort = freeLoopbackPort();
        // The connection goes to one sshd while only the other one's key is listed, so the key
        // offered cannot match.
        tunnel.open(settingsFor(m_sshd->port(), remotePort, freeLoopbackPort(), {other.hostKeyFingerprint()}));
        QVERIFY(reachesState(tunnel, TunnelAttempts::State::failed));
        // The key the server offered comes first, the listed one second; swapping them would fail
        // the comparison.
        const QString message = locator().get<L10n>().buildDetailTunnelHostKeyNotListed(m_sshd->hostKeyFingerprint(),
                                                                                        other.hostKeyFingerprint());
        QCOMPARE(tunnel.failure(), message);
        QVERIFY(log.contains("ERROR SSH OPEN: " + message));
        // No key was accepted, so none is reported, and the remote port was never opened.
        QVERIFY(tunnel.hostKey().isEmpty());
        QVERIFY(!LoopbackClient(remotePort).isConnected());
    }

    // keptAsked tells whether the asked port must survive as the remote port or give way to the
    // echo server's port.
    void configurationBuild_connectTunnelStop_data()
    {
        QTest::addColumn<std::optional<int>>("asked");
        QTest::addColumn<bool>("keptAsked");
        QTest::newRow("none: the tunnel port") << std::optional<int>() << false;
        QTest::newRow("22, the machine's SSH") << std::optional<int>(22) << false;
        QTest::newRow("5900, the machine's VNC") << std::optional<int>(5900) << false;
        // This port is picked when the rows are built, before the case runs, and nothing holds it
        // in between.
        QTest::newRow("another port is kept") << std::optional<int>(freeLoopbackPort()) << true;
    }

    // Connect, tunnel, stop: the build's machine reaches the echo server here.
    // The machine is this computer, so a tunnel whose remote port is the echo
    // server's own is refused there; only its settings are checked.
    void configurationBuild_connectTunnelStop()
    {
        QFETCH(std::optional<int>, asked);
        QFETCH(bool, keptAsked);
        EchoServer echo;
        DevLogCapture log;
        BuildDetailViewModel viewModel(m_session.builds(), startConfiguration(),
                                       TunnelInformation{echo.port(), "127.0.0.1", asked}, false);
        // The view model opens the tunnel by itself once the build has a machine; leaving none is
        // the sign that the settings can be read.
        QVERIFY(QTest::qWaitFor([&] { return viewModel.tunnel().state() != TunnelAttempts::State::none; }, 20000));
        // With the echo server on 40000, asking for nothing, 22 or 5900 expects 40000, while
        // asking for 45000 expects 45000.
        const int expectedRemote = keptAsked ? *asked : echo.port();
        QCOMPARE(viewModel.tunnel().settings().remotePort, expectedRemote);
        QCOMPARE(viewModel.tunnel().settings().localPort, echo.port());
        QCOMPARE(viewModel.tunnel().settings().hostKeyFingerprints, QStringList{m_sshd->hostKeyFingerprint()});
        QVERIFY(viewModel.connectionDetails());
        if (keptAsked) {
            QVERIFY(reachesState(viewModel.tunnel(), TunnelAttempts::State::forwarding));
            QCOMPARE(viewModel.tunnel().hostKey(), m_sshd->hostKeyFingerprint());
            LoopbackClient client(expectedRemote);
            QCOMPARE(client.exchange("through the machine"), QByteArray("through the machine"));
            // "through the machine" is 19 bytes, sent once. The count is polled because it need
            // not be up to date the moment the client has its answer.
            QVERIFY(QTest::qWaitFor([&] { return viewModel.tunnel().status().bytesToLocal == 19; }));
        }

        wait(viewModel.stopBuild());
        QCOMPARE(viewModel.currentBuild()->statusCode, QStringLiteral("stopped"));
        const TunnelAttempts::State after = viewModel.tunnel().state();
        // Where the remote port is the echo server's own, the refusal may already have made the
        // attempt failed before the stop could close it, so both ends are accepted.
        QVERIFY(after == TunnelAttempts::State::closed || after == TunnelAttempts::State::failed);
        if (keptAsked) {
            QCOMPARE(after, TunnelAttempts::State::closed);
            QVERIFY(log.contains("Closed ssh tunnel."));
            // Polled, as the server may let go of the port a little after the tunnel reports
            // closed.
            QVERIFY(QTest::qWaitFor([&] { return !LoopbackClient(expectedRemote).isConnected(); }));
        }
        // Checked last so that it covers the log of the whole run, from connecting to stopping.
        QVERIFY(!log.joined().contains(TestSshd::password()));
    }
};

// An application without widgets is enough, as only the event loop is needed. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBuildDetailTunnel)
#include "tst_build_detail_tunnel.moc"
