/*
 * Starts the service in the constructor, learns its address from what it prints, and ends it
 * through stop(), which the destructor calls too. Reads from the process are added to one buffer,
 * so output() and the warning in stop() can show earlier text as well.
 */
#include "local_service.h"

#include "service_process.h"
#include "test_sshd.h"

#include <QRegularExpression>

const QString LocalService::memberEmail = QStringLiteral("alex@tarnix.local");
const QString LocalService::memberPassword = QStringLiteral("a member's test password");

LocalService::LocalService(QStringList extraArguments)
{
    // Errors land in the same stream, so they appear in output() too.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNIX_DEMO_MEMBER_PASSWORD"), memberPassword);
    m_process.setProcessEnvironment(environment);
    m_process.start(QStringLiteral(TARNIX_LOCAL_SERVICE_PATH),
                    QStringList{"--port", "0", "--data", m_data.path()} + extraArguments);
    static const QRegularExpression listening(QStringLiteral(R"(listening on (http://127\.0\.0\.1:\d+))"));
    // Each wait allows 30 s for new output. If the program exits or stays silent, the address
    // stays empty and isRunning() is false.
    while (m_address.isEmpty() && m_process.waitForReadyRead(30000)) {
        m_output += m_process.readAll();
        const auto match = listening.match(QString::fromUtf8(m_output));
        if (match.hasMatch())
            m_address = match.captured(1);
    }
}

LocalService::~LocalService()
{
    stop();
}

void LocalService::pause()
{
    ServiceProcess::suspend(m_process);
}

void LocalService::resume()
{
    ServiceProcess::resume(m_process);
}

bool LocalService::stop()
{
    // Lets stop() be called again, as the destructor does after a test's own call: the answer then
    // comes from the recorded exit.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    ServiceProcess::askToStop(m_process);
    const bool ended = m_process.waitForFinished(10000);
    if (!ended)
        m_process.kill();
    m_output += m_process.readAll();
    // Needs all three: an end within 10 s, no crash and exit code 0.
    const bool clean = ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    if (!clean)
        qWarning("the local service did not end cleanly (%s, exit code %d); it printed:\n%s",
                 ended ? "ended" : "killed after 10 s", m_process.exitCode(), m_output.right(3000).constData());
    return clean;
}

QByteArray LocalService::output()
{
    m_output += m_process.readAll();
    return m_output;
}

std::unique_ptr<LocalService> serviceWithMachine(const TestSshd &sshd, const QString &speed)
{
    // Set before the service is made, because its constructor copies this process's environment
    // for the child.
    qputenv("TARNIX_LOCAL_SSH_PASSWORD", TestSshd::password().toUtf8());
    return std::make_unique<LocalService>(QStringList{"--speed", speed, "--ssh-port", QString::number(sshd.port()),
                                                      "--ssh-host-key", sshd.hostKeyFingerprint()});
}
