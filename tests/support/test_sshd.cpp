#include "test_sshd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString sshd = QStringLiteral("/usr/sbin/sshd");
const QString defaultPasswordFile = QStringLiteral("/run/tarnix-test-ssh/password");

QString passwordFile()
{
    const QString configured = qEnvironmentVariable("TARNIX_TEST_SSH_PASSWORD_FILE");
    return configured.isEmpty() ? defaultPasswordFile : configured;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

} // namespace

QString TestSshd::unavailableReason()
{
    if (!QFileInfo(sshd).isExecutable())
        return QStringLiteral("%1 is not installed (package openssh-server)").arg(sshd);
    if (::geteuid() != 0)
        return QStringLiteral("sshd must run as root to take password logins");
    if (!::getpwnam("tarnix"))
        return QStringLiteral("no local account \"tarnix\": run scripts/setup-test-sshd.sh as root");
    if (password().isEmpty())
        return QStringLiteral("no password for \"tarnix\": run scripts/setup-test-sshd.sh as root");
    return {};
}

QString TestSshd::password()
{
    const QString fromEnvironment = qEnvironmentVariable("TARNIX_TEST_SSH_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QFile file(passwordFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

TestSshd::TestSshd(Options options)
{
    const QDir folder(m_folder.path());
    const QString hostKey = folder.filePath(QStringLiteral("host_key"));
    run(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-C", "test", "-f", hostKey});
    m_fingerprint = QString::fromUtf8(run(QStringLiteral("ssh-keygen"), {"-l", "-E", "sha256", "-f", hostKey + ".pub"}))
                        .section(u' ', 1, 1);

    const int port = freeLoopbackPort();
    QFile config(folder.filePath(QStringLiteral("sshd_config")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QStringLiteral("ListenAddress 127.0.0.1\n"
                                "Port %1\n"
                                "HostKey %2\n"
                                "PidFile %3\n"
                                "AllowUsers tarnix\n"
                                "PasswordAuthentication yes\n"
                                "KbdInteractiveAuthentication no\n"
                                "PubkeyAuthentication no\n"
                                "UsePAM yes\n"
                                "StrictModes no\n"
                                "AllowTcpForwarding %4\n"
                                "GatewayPorts %5\n"
                                "LogLevel VERBOSE\n")
                     .arg(port)
                     .arg(hostKey, folder.filePath(QStringLiteral("sshd.pid")),
                          options.allowForwarding ? QStringLiteral("remote") : QStringLiteral("no"),
                          options.gatewayPorts)
                     .toUtf8());
    config.close();

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes takes its server along.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(sshd, {"-D", "-e", "-f", config.fileName()});
    const QDeadlineTimer deadline(10000);
    while (!m_log.contains("Server listening") && m_process.waitForReadyRead(int(deadline.remainingTime())))
        m_log += m_process.readAll();
    if (m_log.contains("Server listening"))
        m_port = port;
}

TestSshd::~TestSshd()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

void TestSshd::endConnections()
{
    // Each connection is served by a child process of the listening one.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(m_process.processId()));
    if (!children.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &child : children.readAll().split(' ')) {
        if (const pid_t pid = child.toInt())
            ::kill(pid, SIGTERM);
    }
}

QByteArray TestSshd::log()
{
    m_log += m_process.readAll();
    return m_log;
}
