// Throughput of the SSH tunnel against OpenSSH's own `ssh -R`, on the same local
// sshd: the machine's side pushes the same bytes through each forward to a sink
// on this side. Prints both rates and their ratio, and the processor time each
// client spent (the tunnel's: this process's time beyond what pushing and
// sinking alone cost in the `ssh -R` runs).
// Usage: bench_ssh_tunnel [megabytes, default 512] [runs, default 3]

#include "builds/tunnel/ssh_tunnel.h"
#include "loopback_peers.h"
#include "test_sshd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

struct Measure {
    double rate = 0; // MB/s
    double clientSeconds = 0; // processor time of the SSH client
};

double ownProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double processorSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // Fields 14 and 15, counted after the command name in parentheses.
    const QList<QByteArray> fields = stat.readAll().split(')').last().simplified().split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Pushes `total` bytes into the forwarded port and waits until the sink has them
// all (it ends its side only after the last byte). Returns MB/s, or 0 on a failure.
double push(int remotePort, qint64 total, const ByteSink &sink)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qsizetype index = 0; index < chunk.size(); ++index)
        chunk[index] = char(index * 131 + 7);
    const int64_t before = sink.received();
    LoopbackClient client(remotePort);
    QElapsedTimer timer;
    timer.start();
    for (qint64 sent = 0; sent < total; sent += chunk.size()) {
        if (!client.send(chunk))
            return 0;
    }
    client.endSending();
    if (!client.waitForEnd(120000) || sink.received() - before != total)
        return 0;
    return double(total) / 1e6 / (double(timer.nsecsElapsed()) / 1e9);
}

bool waitUntilListening(int port, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (LoopbackClient(port).isConnected())
            return true;
        QTest::qWait(50);
    }
    return false;
}

Measure throughTunnel(const TestSshd &sshd, const ByteSink &sink, qint64 total)
{
    const int remotePort = freeLoopbackPort();
    // The machine's key is given, as the service does, so nothing is pinned.
    SshTunnel tunnel({"127.0.0.1",
                      sshd.port(),
                      TestSshd::password(),
                      remotePort,
                      "127.0.0.1",
                      sink.port(),
                      {sshd.hostKeyFingerprint()},
                      {}});
    bool opened = false;
    QObject::connect(&tunnel, &SshTunnel::opened, [&] { opened = true; });
    tunnel.open();
    if (!QTest::qWaitFor([&] { return opened; }, 20000))
        return {};
    const double before = ownProcessorSeconds();
    const double rate = push(remotePort, total, sink);
    const double spent = ownProcessorSeconds() - before;
    tunnel.close();
    if (!QTest::qWaitFor([&] { return tunnel.isClosed(); }, 10000))
        return {};
    return {rate, spent};
}

// The client's time is ssh's own; `pushing` gets this process's time for pushing and sinking.
Measure throughOpenSsh(const TestSshd &sshd, const ByteSink &sink, qint64 total, double &pushing)
{
    // The password reaches ssh through its askpass program and this process's
    // environment only, never a file of its own.
    QTemporaryDir folder;
    const QString askpass = folder.filePath(QStringLiteral("askpass"));
    QFile script(askpass);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nprintf '%s\\n' \"$TARNIX_BENCH_SSH_PASSWORD\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const int remotePort = freeLoopbackPort();
    QProcess ssh;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSH_ASKPASS"), askpass);
    environment.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    environment.insert(QStringLiteral("TARNIX_BENCH_SSH_PASSWORD"), TestSshd::password());
    ssh.setProcessEnvironment(environment);
    ssh.setStandardInputFile(QProcess::nullDevice());
    ssh.start(QStringLiteral("ssh"),
              {"-N", "-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
               "PubkeyAuthentication=no", "-o", "ExitOnForwardFailure=yes", "-o", "LogLevel=ERROR", "-p",
               QString::number(sshd.port()), "-R", QStringLiteral("%1:127.0.0.1:%2").arg(remotePort).arg(sink.port()),
               "tarnix@127.0.0.1"});
    Measure measure;
    if (waitUntilListening(remotePort, 20000)) {
        const double before = processorSecondsOf(ssh.processId());
        const double ownBefore = ownProcessorSeconds();
        measure.rate = push(remotePort, total, sink);
        pushing = ownProcessorSeconds() - ownBefore;
        measure.clientSeconds = processorSecondsOf(ssh.processId()) - before;
    }
    ssh.terminate();
    ssh.waitForFinished(5000);
    return measure;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qint64 megabytes = arguments.value(1, QStringLiteral("512")).toLongLong();
    const int runs = arguments.value(2, QStringLiteral("3")).toInt();
    const QString unavailable = TestSshd::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(unavailable));
        return 0;
    }
    TestSshd sshd;
    ByteSink sink;
    const qint64 total = megabytes * (1 << 20);

    // Alternated, so that both meet the same load of the machine; the best run of
    // each counts, and the least processor time.
    Measure ours;
    Measure openssh;
    double pushing = 1e9;
    for (int run = 0; run < runs; ++run) {
        Measure tunnelRun = throughTunnel(sshd, sink, total);
        double pushingRun = 0;
        const Measure opensshRun = throughOpenSsh(sshd, sink, total, pushingRun);
        std::printf("run %d: tunnel %.0f MB/s, ssh -R %.0f MB/s\n", run + 1, tunnelRun.rate, opensshRun.rate);
        std::fflush(stdout);
        ours.rate = std::max(ours.rate, tunnelRun.rate);
        openssh.rate = std::max(openssh.rate, opensshRun.rate);
        ours.clientSeconds = run ? std::min(ours.clientSeconds, tunnelRun.clientSeconds) : tunnelRun.clientSeconds;
        openssh.clientSeconds =
            run ? std::min(openssh.clientSeconds, opensshRun.clientSeconds) : opensshRun.clientSeconds;
        pushing = std::min(pushing, pushingRun);
    }
    if (ours.rate == 0 || openssh.rate == 0) {
        std::printf("failed: a transfer did not complete\n");
        return 1;
    }
    std::printf("%lld MiB: tunnel %.0f MB/s, ssh -R %.0f MB/s, ratio %.2f\n", megabytes, ours.rate, openssh.rate,
                ours.rate / openssh.rate);
    std::printf("processor time of the client: tunnel %.2f s, ssh -R %.2f s\n", ours.clientSeconds - pushing,
                openssh.clientSeconds);
    return 0;
}
