// The SSH tunnel against a real OpenSSH server on loopback: the "machine" is a
// local sshd, its forwarded port is reached with plain sockets, and the tunnel
// joins it to servers on this side.

#include "builds/tunnel/ssh_tunnel.h"
#include "dev_log_capture.h"
#include "loopback_peers.h"
#include "test_sshd.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// What one tunnel reported.
struct TunnelRun {
    explicit TunnelRun(const SshTunnelSettings &settings)
        : tunnel(std::make_unique<SshTunnel>(settings))
    {
        QObject::connect(tunnel.get(), &SshTunnel::hostKeyVerified, tunnel.get(),
                         [this](const QString &key) { fingerprint = key; });
        QObject::connect(tunnel.get(), &SshTunnel::opened, tunnel.get(), [this] { opened = true; });
        QObject::connect(tunnel.get(), &SshTunnel::failed, tunnel.get(),
                         [this](const QString &message) { failures.append(message); });
        QObject::connect(tunnel.get(), &SshTunnel::statusChanged, tunnel.get(),
                         [this](const SshTunnelStatus &latest) { status = latest; });
        QObject::connect(tunnel.get(), &SshTunnel::closed, tunnel.get(), [this] { closed = true; });
        tunnel->open();
    }

    bool waitOpened()
    {
        return QTest::qWaitFor([this] { return opened || closed; }, 20000) && opened;
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([this] { return closed; }, 20000);
    }

    std::unique_ptr<SshTunnel> tunnel;
    QString fingerprint;
    bool opened = false;
    bool closed = false;
    QStringList failures;
    SshTunnelStatus status;
};

SshTunnelSettings settingsFor(int sshPort, int remotePort, int localPort, const QString &pinnedHostKey = {})
{
    return SshTunnelSettings{"127.0.0.1", sshPort,   TestSshd::password(), remotePort,
                             "localhost", localPort, pinnedHostKey};
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Local addresses of the sockets listening on `port`, as /proc/net shows them (hex).
QStringList listeningAddresses(int port)
{
    QStringList addresses;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromLatin1(file.readAll()).split(u'\n')) {
            const QStringList fields = line.simplified().split(u' ');
            if (fields.size() > 3 && fields.at(3) == u"0A" && fields.at(1).section(u':', 1).toInt(nullptr, 16) == port)
                addresses.append(fields.at(1).section(u':', 0, 0));
        }
    }
    return addresses;
}

} // namespace

class TestSshTunnel : public QObject {
    Q_OBJECT

private:
    QString m_unavailable;

    bool sshdMissing() { return !m_unavailable.isEmpty(); }

private slots:
    void initTestCase() { m_unavailable = TestSshd::unavailableReason(); }

    void forwardedConnection_carriesBytesBothWays_untilEachSideEnds_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("nothing, only the ends") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("4 MiB, beyond every window and buffer") << qsizetype(4 << 20);
    }

    void forwardedConnection_carriesBytesBothWays_untilEachSideEnds()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        QFETCH(qsizetype, size);
        TestSshd sshd;
        QVERIFY2(sshd.isRunning(), sshd.log().constData());
        EchoServer echo;
        const int remotePort = freeLoopbackPort();
        DevLogCapture log;
        TunnelRun run(settingsFor(sshd.port(), remotePort, echo.port()));
        QVERIFY(run.waitOpened());
        QCOMPARE(run.fingerprint, sshd.hostKeyFingerprint());

        // The echo server ends its side only after the client has ended its own.
        const QByteArray payload = randomBytes(size);
        LoopbackClient client(remotePort);
        QVERIFY(client.isConnected());
        QCOMPARE(client.exchange(payload), payload);

        QVERIFY(QTest::qWaitFor([&] { return run.status == SshTunnelStatus{0, size, size}; }));
        QVERIFY(run.failures.isEmpty());

        run.tunnel->close();
        QVERIFY(run.waitClosed());
        QCOMPARE(
            log.lines(),
            QStringList(
                {"Try to open SSH",
                 QStringLiteral("Forwarding remote port %1 to port %2 on localhost.").arg(remotePort).arg(echo.port()),
                 "Closed ssh tunnel."}));
        // The machine stops listening with the end of the connection.
        QVERIFY(QTest::qWaitFor([&] { return !LoopbackClient(remotePort).isConnected(); }));
    }

    void twoForwardedConnections_areServedAtOnce()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        EchoServer echo;
        const int remotePort = freeLoopbackPort();
        TunnelRun run(settingsFor(sshd.port(), remotePort, echo.port()));
        QVERIFY(run.waitOpened());

        LoopbackClient first(remotePort);
        LoopbackClient second(remotePort);
        QVERIFY(first.send("first") && second.send("second"));
        QCOMPARE(second.receive(6), QByteArray("second"));
        QCOMPARE(first.receive(5), QByteArray("first"));
        QVERIFY(QTest::qWaitFor([&] { return run.status.openConnections == 2; }));

        first.endSending();
        QVERIFY(first.waitForEnd());
        QVERIFY(second.send("still here"));
        QCOMPARE(second.receive(10), QByteArray("still here"));
        second.endSending();
        QVERIFY(second.waitForEnd());
        QVERIFY(QTest::qWaitFor([&] { return run.status.openConnections == 0; }));
        QVERIFY(run.failures.isEmpty());
    }

    void forwardedConnection_withNothingListeningLocally_closesTheTunnel()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        const int remotePort = freeLoopbackPort();
        const int deadPort = freeLoopbackPort();
        DevLogCapture log;
        TunnelRun run(settingsFor(sshd.port(), remotePort, deadPort));
        QVERIFY(run.waitOpened());

        LoopbackClient client(remotePort);
        QVERIFY(run.waitClosed());
        QCOMPARE(run.failures.size(), 1);
        QVERIFY2(run.failures.first().contains(QStringLiteral("Connection refused")), qPrintable(run.failures.first()));
        QCOMPARE(log.lines().mid(2), QStringList({"ERROR SSH TUNNEL: " + run.failures.first(), "Closed ssh tunnel."}));
        QVERIFY(client.waitForEnd());
    }

    void wrongPassword_failsBeforeForwarding_andNeverLogsAPassword()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        const QString wrongPassword = TestSshd::password() + QStringLiteral("-wrong");
        SshTunnelSettings settings = settingsFor(sshd.port(), freeLoopbackPort(), freeLoopbackPort());
        settings.password = wrongPassword;
        DevLogCapture log;
        TunnelRun run(settings);
        QVERIFY(run.waitClosed());

        QVERIFY(!run.opened);
        QCOMPARE(run.failures.size(), 1);
        QCOMPARE(log.lines(),
                 QStringList({"Try to open SSH", "ERROR SSH TUNNEL: " + run.failures.first(), "Closed ssh tunnel."}));
        QVERIFY(!log.joined().contains(wrongPassword));
        QVERIFY(!log.joined().contains(TestSshd::password()));
    }

    void machineEndingTheConnection_endsTheTunnel_withItsLine()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        EchoServer echo;
        const int remotePort = freeLoopbackPort();
        DevLogCapture log;
        TunnelRun run(settingsFor(sshd.port(), remotePort, echo.port()));
        QVERIFY(run.waitOpened());
        LoopbackClient client(remotePort);
        QVERIFY(client.send("x"));
        QCOMPARE(client.receive(1), QByteArray("x"));

        sshd.endConnections();
        QVERIFY(run.waitClosed());
        QCOMPARE(run.failures.size(), 1);
        QCOMPARE(log.lines().mid(2), QStringList({"ERROR SSH TUNNEL: " + run.failures.first(), "Closed ssh tunnel."}));
    }

    void machineRefusingToForward_endsTheTunnel_withItsLine()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd(TestSshd::Options{.allowForwarding = false});
        DevLogCapture log;
        TunnelRun run(settingsFor(sshd.port(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(run.waitClosed());

        QVERIFY(!run.opened);
        QCOMPARE(run.failures.size(), 1);
        QCOMPARE(log.lines(), QStringList({"Try to open SSH", "Failed to forward remote port", "Closed ssh tunnel."}));
    }

    void forwardedPort_isBoundOnTheMachinesLoopbackOnly()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        // This server binds where the client asks, so the address asked for shows.
        TestSshd sshd(TestSshd::Options{.gatewayPorts = QStringLiteral("clientspecified")});
        const int remotePort = freeLoopbackPort();
        TunnelRun run(settingsFor(sshd.port(), remotePort, freeLoopbackPort()));
        QVERIFY(run.waitOpened());

        const QStringList addresses = listeningAddresses(remotePort);
        QVERIFY(!addresses.isEmpty());
        for (const QString &address : addresses)
            QVERIFY2(address == u"0100007F" || address == u"00000000000000000000000001000000", qPrintable(address));
    }

    void changedHostKey_isRefused_beforeThePasswordIsSent()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd machine;
        TestSshd impostor;
        QVERIFY(machine.hostKeyFingerprint() != impostor.hostKeyFingerprint());

        TunnelRun first(settingsFor(machine.port(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(first.waitOpened());
        const QString pinned = first.fingerprint;
        QCOMPARE(pinned, machine.hostKeyFingerprint());

        TunnelRun again(settingsFor(machine.port(), freeLoopbackPort(), freeLoopbackPort(), pinned));
        QVERIFY(again.waitOpened());

        DevLogCapture log;
        TunnelRun changed(settingsFor(impostor.port(), freeLoopbackPort(), freeLoopbackPort(), pinned));
        QVERIFY(changed.waitClosed());
        QVERIFY(!changed.opened);
        QCOMPARE(changed.failures.size(), 1);
        QVERIFY(changed.failures.first().contains(pinned));
        QVERIFY(changed.failures.first().contains(impostor.hostKeyFingerprint()));
        QCOMPARE(log.lines(),
                 QStringList({"Try to open SSH", "ERROR SSH OPEN: " + changed.failures.first(), "Closed ssh tunnel."}));
        QTest::qWait(200);
        QVERIFY2(!impostor.log().contains("password"), impostor.log().constData());
    }

    void unreachableMachine_failsToOpen()
    {
        DevLogCapture log;
        TunnelRun run(settingsFor(freeLoopbackPort(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(run.waitClosed());
        QVERIFY(!run.opened);
        QCOMPARE(run.failures.size(), 1);
        QCOMPARE(log.lines(),
                 QStringList({"Try to open SSH", "ERROR SSH OPEN: " + run.failures.first(), "Closed ssh tunnel."}));
    }

    void attemptInProgress_endsPromptly_whenClosedOrDestroyed_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }

    void attemptInProgress_endsPromptly_whenClosedOrDestroyed()
    {
        QFETCH(bool, destroy);
        // A server that accepts and never says a word keeps the attempt waiting.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        DevLogCapture log;
        TunnelRun run(settingsFor(silent.serverPort(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(silent.waitForNewConnection(10000));
        QTcpSocket *attempt = silent.nextPendingConnection();

        if (destroy) {
            run.tunnel.reset();
        } else {
            run.tunnel->close();
            QVERIFY(run.waitClosed());
            QVERIFY(run.failures.isEmpty());
            QCOMPARE(log.lines(), QStringList({"Try to open SSH", "Closed ssh tunnel."}));
        }
        QVERIFY(QTest::qWaitFor([&] { return attempt->state() == QAbstractSocket::UnconnectedState; }, 5000));
    }

    void closingAnOpenTunnel_endsItsConnections()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        EchoServer echo;
        const int remotePort = freeLoopbackPort();
        TunnelRun run(settingsFor(sshd.port(), remotePort, echo.port()));
        QVERIFY(run.waitOpened());
        LoopbackClient client(remotePort);
        QVERIFY(client.send("x"));
        QCOMPARE(client.receive(1), QByteArray("x"));

        run.tunnel->close();
        QVERIFY(run.waitClosed());
        QVERIFY(run.failures.isEmpty());
        QVERIFY(client.waitForEnd());
    }
};

QTEST_GUILESS_MAIN(TestSshTunnel)
#include "tst_ssh_tunnel.moc"
