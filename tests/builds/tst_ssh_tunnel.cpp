// The SSH tunnel against a real OpenSSH server on loopback: the "machine" is a
// local sshd, its forwarded port is reached with plain sockets, and the tunnel
// joins it to servers on this side.

#include "builds/tunnel/forwarding_loop.h"
#include "builds/tunnel/ssh_tunnel.h"
#include "commons/locator.h"
#include "dev_log_capture.h"
#include "l10n/l10n.h"
#include "loopback_peers.h"
#include "test_sshd.h"
#include "system_traits.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

// What one tunnel reported.
struct TunnelRun {
    // The signals are connected before open(), so none is missed. The lambdas hold `this`, so a
    // TunnelRun has to stay where it was built; the tunnel is also the context object, so its
    // destruction drops the connections.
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
        // A tunnel that closes without opening ends the wait at once and gives false, so a failed
        // attempt does not cost the full 20 s. One that opened and has closed since still counts
        // as opened.
        return QTest::qWaitFor([this] { return opened || closed; }, 20000) && opened;
    }
    // Longer than the 20 s answer limit, which ends every attempt: where a refused
    // connection goes unreported (WSAPoll on some systems, Wine), that limit ends it.
    bool waitClosed()
    {
        return QTest::qWaitFor([this] { return closed; }, 30000);
    }

    std::unique_ptr<SshTunnel> tunnel;
    QString fingerprint;
    bool opened = false;
    bool closed = false;
    // A list rather than the last message, so that a test can require exactly one report, or none.
    QStringList failures;
    SshTunnelStatus status;
};

// Builds the expected messages, so the tests compare whole texts without repeating the wording.
const L10n l10n;

// A fingerprint of the right form that no key has.
const QString madeUpFingerprint =
    QStringLiteral("SHA256:") + QByteArray(32, 'k').toBase64(QByteArray::OmitTrailingEquals);

// The mask drops the file type bits: a regular file with st_mode 0100600 gives 0600. A path that
// cannot be examined gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The bytes start uninitialized and the loop sets each one to 0..255, so NUL and line breaks can
// occur in the payload as well.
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
    // IPv4 and IPv6 sockets are listed in separate tables. A table that cannot be opened is passed
    // over, so the result may be empty and callers have to check for that.
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &line : QString::fromLatin1(file.readAll()).split(u'\n')) {
            const QStringList fields = line.simplified().split(u' ');
            // After simplified(), a row reads "0: 0100007F:1F90 00000000:0000 0A ...": field 1 is
            // the local address and port, field 3 the state, where 0A means listening. The port is
            // hex, so 1F90 matches 8080. The heading has "st" in field 3 and falls out; the size
            // check covers the empty last line.
            if (fields.size() > 3 && fields.at(3) == u"0A" && fields.at(1).section(u':', 1).toInt(nullptr, 16) == port)
                addresses.append(fields.at(1).section(u':', 0, 0));
        }
    }
    return addresses;
}

} // namespace

// Most tests here follow one path: start a TestSshd, open a TunnelRun to it, connect a
// LoopbackClient to the remote port, and let the tunnel join that to a server on the local port.
// Machine and client share one host, so the two ports have to differ. Outcomes are read from three
// places: the signals kept in TunnelRun, the captured log, and the log of the sshd, which shows
// whether a password was ever tried.
class TestSshTunnel : public QObject {
    Q_OBJECT

private:
    // Empty when an sshd can be run; otherwise the reason, which the tests that need one show as
    // they skip.
    QString m_unavailable;
    // A config folder of each test's own, for the pinned host keys.
    std::unique_ptr<QTemporaryDir> m_config;

    bool sshdMissing() { return !m_unavailable.isEmpty(); }

    // Lies in the folder init() makes, so it is valid only while a test runs. The file does not
    // exist until something writes it.
    QString pinsFile() const { return QDir(m_config->path()).filePath(QStringLiteral("ssh_host_keys")); }

    // The values are given by position, so their order has to match the fields of
    // SshTunnelSettings; the two ports are easy to swap unnoticed. An empty `listed` leaves the
    // host key to be checked against the pins file.
    SshTunnelSettings settingsFor(int sshPort, int remotePort, int localPort, const QStringList &listed = {}) const
    {
        return SshTunnelSettings{"127.0.0.1", sshPort,   TestSshd::password(), remotePort, "localhost", localPort,
                                 listed,      pinsFile()};
    }

private slots:
    void initTestCase()
    {
        // Kept rather than skipping here, since a skip at this point would also drop the tests
        // that do without an sshd: the silent machine, the unreachable one and the attempt in
        // progress.
        m_unavailable = TestSshd::unavailableReason();
        locator().registerLazySingleton<L10n>([] { return std::make_shared<L10n>(); });
    }

    // Runs before each data row too. Replacing the pointer deletes the former folder, so a key
    // pinned by one row cannot decide the next.
    void init() { m_config = std::make_unique<QTemporaryDir>(); }

    void forwardedConnection_carriesBytesBothWays_untilEachSideEnds_data()
    {
        QTest::addColumn<qsizetype>("size");
        // With no payload, the ends of the two sides are all that has to cross the tunnel.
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

        // The status comes by signal and can trail the client, hence the wait. The echo returns
        // each byte, so both totals equal the size: 4194304 each for the 4 MiB row.
        QVERIFY(QTest::qWaitFor([&] { return run.status == SshTunnelStatus{0, size, size}; }));
        QVERIFY(run.failures.isEmpty());

        run.tunnel->close();
        QVERIFY(run.waitClosed());
        // The whole log is compared, so an extra line fails the test too: a close that was asked
        // for must not log an error.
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
        // The second connection is read first, while the first is still open with its answer
        // unread, so serving them one after the other would fail here.
        QCOMPARE(second.receive(6), QByteArray("second"));
        QCOMPARE(first.receive(5), QByteArray("first"));
        QVERIFY(QTest::qWaitFor([&] { return run.status.openConnections == 2; }));

        // Ending one connection must leave the other working: the second sends and receives again
        // only after the first has fully ended.
        first.endSending();
        QVERIFY(first.waitForEnd());
        QVERIFY(second.send("still here"));
        QCOMPARE(second.receive(10), QByteArray("still here"));
        second.endSending();
        QVERIFY(second.waitForEnd());
        QVERIFY(QTest::qWaitFor([&] { return run.status.openConnections == 0; }));
        QVERIFY(run.failures.isEmpty());
    }

    void forwardedConnection_withNothingListeningLocally_isClosedAlone_andTheNextOneIsServed()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        const int remotePort = freeLoopbackPort();
        // Nobody listens on this port yet, so the tunnel opens but its first local connection is
        // refused.
        const int localPort = freeLoopbackPort();
        DevLogCapture log;
        TunnelRun run(settingsFor(sshd.port(), remotePort, localPort));
        QVERIFY(run.waitOpened());

        LoopbackClient refused(remotePort);
        QVERIFY(refused.waitForEnd());
        // The client may see its end before the line is logged, so the log is waited for rather
        // than read once.
        QVERIFY(QTest::qWaitFor([&] { return log.contains("ERROR SSH TUNNEL: "); }));
        QVERIFY2(log.joined().contains(QStringLiteral("Connection refused")), qPrintable(log.joined()));

        // Something listens there now: the same tunnel reaches it.
        QTcpServer local;
        QVERIFY(local.listen(QHostAddress::LocalHost, quint16(localPort)));
        LoopbackClient next(remotePort);
        QVERIFY(next.send("x"));
        // This wait does not run the event loop, so the tunnel has to reach the local server
        // without events being handled on this thread.
        QVERIFY(local.waitForNewConnection(10000));
        QTcpSocket *served = local.nextPendingConnection();
        // The byte may have arrived already. Waiting for more would then run into the timeout, so
        // the buffer is looked at first.
        QVERIFY(served->bytesAvailable() > 0 || served->waitForReadyRead(10000));
        QCOMPARE(served->readAll(), QByteArray("x"));
        served->write("y");
        QVERIFY(served->waitForBytesWritten(10000));
        QCOMPARE(next.receive(1), QByteArray("y"));

        QVERIFY(!run.closed);
        QVERIFY(run.failures.isEmpty());
        // The refused connection logged an error, but the tunnel itself must not have logged its
        // end.
        QCOMPARE(log.lines().count("Closed ssh tunnel."), 0);
    }

    void forwardedConnections_beyondTheLimit_areClosed_andTheTunnelStaysUp()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        EchoServer echo;
        const int remotePort = freeLoopbackPort();
        TunnelRun run(settingsFor(sshd.port(), remotePort, echo.port()));
        QVERIFY(run.waitOpened());

        const int limit = int(ForwardingLoop::maxConnections);
        std::vector<std::unique_ptr<LoopbackClient>> clients;
        // `<=` opens one client more than the limit. They all stay open and send before any is
        // read, so the limit is really reached.
        for (int index = 0; index <= limit; ++index) {
            clients.push_back(std::make_unique<LoopbackClient>(remotePort));
            QVERIFY(clients.back()->isConnected());
            clients.back()->send("x");
        }
        std::vector<LoopbackClient *> served;
        for (const auto &client : clients) {
            // Only a client that gets its byte back counts as served. Which one is turned away is
            // left open; only the number is checked. The pointers in `served` stay valid because
            // `clients` owns the objects until the test ends.
            if (client->receive(1) == "x")
                served.push_back(client.get());
        }
        QCOMPARE(int(served.size()), limit);
        QVERIFY(QTest::qWaitFor([&] { return run.status.openConnections == limit; }));

        // One served connection ends, so the next one finds a place.
        served.front()->endSending();
        QVERIFY(served.front()->waitForEnd());
        // The client seeing its end does not prove that the tunnel has freed the place. Connecting
        // before the count drops could get the next client turned away.
        QVERIFY(QTest::qWaitFor([&] { return run.status.openConnections == limit - 1; }));
        LoopbackClient next(remotePort);
        QCOMPARE(next.exchange("next"), QByteArray("next"));
        QVERIFY(!run.closed);
        QVERIFY(run.failures.isEmpty());
    }

    void wrongPassword_failsBeforeForwarding_andNeverLogsAPassword()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        // Built from the right password, so it differs from it whatever that is.
        const QString wrongPassword = TestSshd::password() + QStringLiteral("-wrong");
        SshTunnelSettings settings = settingsFor(sshd.port(), freeLoopbackPort(), freeLoopbackPort());
        settings.password = wrongPassword;
        DevLogCapture log;
        TunnelRun run(settings);
        QVERIFY(run.waitClosed());

        QVERIFY(!run.opened);
        // One report for one attempt: a refused login is neither retried nor reported twice.
        QCOMPARE(run.failures.size(), 1);
        // A refused login is logged as "SSH TUNNEL", unlike a refused host key or a missing
        // answer, which the tests below expect as "SSH OPEN". The absent forwarding line shows
        // that it failed before that step.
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
        // The answered byte proves that the forwarded connection is in use when the machine ends
        // it.
        QCOMPARE(client.receive(1), QByteArray("x"));

        sshd.endConnections();
        QVERIFY(run.waitClosed());
        QCOMPARE(run.failures.size(), 1);
        // Skips the first two lines, the attempt and the forwarding line with its changing port
        // numbers.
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
        // This case has a fixed line of its own in the log, without the message; the message is
        // still reported once through failed().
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
        // Without this check an empty list would pass the loop below without comparing anything.
        QVERIFY(!addresses.isEmpty());
        for (const QString &address : addresses)
            QVERIFY2(address == u"0100007F" || address == u"00000000000000000000000001000000", qPrintable(address));
    }

    void hostKey_givenByTheService_mustBeListed_beforeThePasswordIsSent_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("its key among others") << true;
        QTest::newRow("other keys only") << false;
    }

    void hostKey_givenByTheService_mustBeListed_beforeThePasswordIsSent()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        QFETCH(bool, listed);
        TestSshd sshd;
        // The right key comes second, so looking at the first entry alone would not be enough.
        const QStringList keys =
            listed ? QStringList{madeUpFingerprint, sshd.hostKeyFingerprint()} : QStringList{madeUpFingerprint};
        DevLogCapture log;
        TunnelRun run(settingsFor(sshd.port(), freeLoopbackPort(), freeLoopbackPort(), keys));

        if (listed) {
            QVERIFY(run.waitOpened());
            QCOMPARE(run.fingerprint, sshd.hostKeyFingerprint());
            // The server's own log confirms that the login went through once the key was found in
            // the list.
            QVERIFY(sshd.log().contains("Accepted password for tarnix"));
        } else {
            QVERIFY(run.waitClosed());
            QVERIFY(!run.opened);
            // The message names the key the machine showed first, then the keys that were listed.
            const QString message =
                l10n.buildDetailTunnelHostKeyNotListed(sshd.hostKeyFingerprint(), madeUpFingerprint);
            QCOMPARE(run.failures, QStringList{message});
            QCOMPARE(log.lines(), QStringList({"Try to open SSH", "ERROR SSH OPEN: " + message, "Closed ssh tunnel."}));
            // The server's log can lag behind the tunnel's end. Without the pause, the check for a
            // missing line could pass merely because it came too early.
            QTest::qWait(200);
            // Looks for the bare word, so a failed login would show as well as an accepted one.
            QVERIFY2(!sshd.log().contains("password"), sshd.log().constData());
        }
        // The service's list is the whole check: nothing is pinned beside it.
        QVERIFY(!QFile::exists(pinsFile()));
    }

    void hostKey_withoutAList_isPinnedPerHostAndPort_andAChangeIsRefused()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd machine;
        TestSshd neighbour; // the same host, another port, another key
        const QByteArray machinePin = "[127.0.0.1]:" + QByteArray::number(machine.port()) + ' ';
        const QByteArray neighbourPin = "[127.0.0.1]:" + QByteArray::number(neighbour.port()) + ' ';

        TunnelRun first(settingsFor(machine.port(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(first.waitOpened());
        QFile pins(pinsFile());
        QVERIFY(pins.open(QIODevice::ReadOnly));
        QCOMPARE(pins.readAll(), machinePin + machine.hostKeyFingerprint().toLatin1() + '\n');
        pins.close();
        // Only the owner may read or write the pins; the check is left out where the system has no
        // such modes.
        if (SystemTraits::withoutUnixModes().isEmpty())
            QCOMPARE(modeOf(pinsFile()), 0600);

        // A second visit with the same key must open and add nothing. The comparison after the
        // neighbour's visit shows this: exactly two lines, the machine's still first.
        TunnelRun again(settingsFor(machine.port(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(again.waitOpened());
        TunnelRun beside(settingsFor(neighbour.port(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(beside.waitOpened());
        QVERIFY(pins.open(QIODevice::ReadOnly));
        QCOMPARE(pins.readAll(), machinePin + machine.hostKeyFingerprint().toLatin1() + '\n' + neighbourPin
                                     + neighbour.hostKeyFingerprint().toLatin1() + '\n');
        pins.close();

        // The pin says another key: as if another machine now answered at this address.
        QVERIFY(pins.open(QIODevice::WriteOnly));
        pins.write(machinePin + madeUpFingerprint.toLatin1() + '\n');
        pins.close();
        // Two tunnels have logged in to this machine by now, so its log already mentions
        // passwords; the later check needs this count to compare with.
        const qsizetype logins = machine.log().count("Accepted password");
        DevLogCapture log;
        TunnelRun changed(settingsFor(machine.port(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(changed.waitClosed());
        QVERIFY(!changed.opened);
        // The pinned key goes first and the key now shown second, the same order as in the refused
        // list above.
        const QString message = l10n.buildDetailTunnelHostKeyChanged(madeUpFingerprint, machine.hostKeyFingerprint());
        QCOMPARE(changed.failures, QStringList{message});
        QVERIFY(message.contains(madeUpFingerprint) && message.contains(machine.hostKeyFingerprint()));
        QCOMPARE(log.lines(), QStringList({"Try to open SSH", "ERROR SSH OPEN: " + message, "Closed ssh tunnel."}));
        QTest::qWait(200);
        // Counts every mention, not just accepted logins: after two logins, a single "Failed
        // password" would make it three and fail the test.
        QCOMPARE(machine.log().count("password"), logins);
    }

    void hostKey_withPinsThatCannotBeRead_isRefused()
    {
        if (sshdMissing())
            QSKIP(qPrintable(m_unavailable));
        TestSshd sshd;
        // A folder in place of the file: the path exists but cannot be read as a file. That must
        // not be taken for a first visit, where the key would simply be pinned.
        QVERIFY(QDir().mkpath(pinsFile()));
        TunnelRun run(settingsFor(sshd.port(), freeLoopbackPort(), freeLoopbackPort()));
        QVERIFY(run.waitClosed());
        QVERIFY(!run.opened);
        QCOMPARE(run.failures.size(), 1);
        // Only the start of the message is compared; it has to name the path, and what follows is
        // left open.
        QVERIFY2(run.failures.first().startsWith(QStringLiteral("The pinned SSH host keys in %1").arg(pinsFile())),
                 qPrintable(run.failures.first()));
        QTest::qWait(200);
        QVERIFY2(!sshd.log().contains("password"), sshd.log().constData());
    }

    void silentMachine_isGivenUp_afterTheAnswerLimit_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        // Writing an empty greeting sends nothing, so the same server code serves both rows.
        QTest::newRow("accepts and never speaks") << QByteArray();
        QTest::newRow("stops after its version line") << QByteArray("SSH-2.0-OpenSSH_9.2p1\r\n");
    }

    void silentMachine_isGivenUp_afterTheAnswerLimit()
    {
        QFETCH(QByteArray, greeting);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // The handler runs from the event loop, which waitClosed() keeps going. The server owns
        // the accepted socket, so the connection stays open while the tunnel waits.
        connect(&silent, &QTcpServer::newConnection, &silent, [&] { silent.nextPendingConnection()->write(greeting); });
        SshTunnelSettings settings = settingsFor(silent.serverPort(), freeLoopbackPort(), freeLoopbackPort());
        // Shortens the limit so that the test need not sit out the usual 20 s. The message gives
        // it in seconds, so 300 ms becomes "0.3".
        settings.answerLimit = std::chrono::milliseconds(300);
        DevLogCapture log;
        TunnelRun run(settings);
        QVERIFY(run.waitClosed());
        QVERIFY(!run.opened);
        const QString message = l10n.buildDetailTunnelNoAnswer(QStringLiteral("0.3"));
        QCOMPARE(run.failures, QStringList{message});
        QCOMPARE(log.lines(), QStringList({"Try to open SSH", "ERROR SSH OPEN: " + message, "Closed ssh tunnel."}));
    }

    void unreachableMachine_failsToOpen()
    {
        DevLogCapture log;
        // No server is started for the SSH port, so the connection itself fails, before any host
        // key or password.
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
        // Makes sure the attempt has reached the server; closing earlier might end a tunnel that
        // had not yet connected.
        QVERIFY(silent.waitForNewConnection(10000));
        QTcpSocket *attempt = silent.nextPendingConnection();

        if (destroy) {
            // With the tunnel gone no signal can arrive, so this row relies on the server's view
            // of the connection alone.
            run.tunnel.reset();
        } else {
            run.tunnel->close();
            QVERIFY(run.waitClosed());
            // Running into the answer limit would have been reported as a failure, so an empty
            // list shows that close() ended the attempt.
            QVERIFY(run.failures.isEmpty());
            QCOMPARE(log.lines(), QStringList({"Try to open SSH", "Closed ssh tunnel."}));
        }
        // Seen from the server, the attempt is over only when the tunnel's socket has really been
        // closed.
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
        // Waits for the answer so that the connection is carried end to end before the tunnel
        // closes.
        QCOMPARE(client.receive(1), QByteArray("x"));

        run.tunnel->close();
        QVERIFY(run.waitClosed());
        QVERIFY(run.failures.isEmpty());
        // The client did nothing to end its connection, so the end it sees has to come from the
        // closing tunnel.
        QVERIFY(client.waitForEnd());
    }
};

QTEST_GUILESS_MAIN(TestSshTunnel)
#include "tst_ssh_tunnel.moc"
