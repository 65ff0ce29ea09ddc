/*
 * Starts the command-line program with a controlled environment and gathers its two output streams
 * through signals. Those signals, and the end of the process, are seen while the event loop runs,
 * which finishes() does as it waits.
 */
#include "tarnix_run.h"

#include <QTest>

TarnixRun::TarnixRun(const QStringList &arguments, const QString &service, const QString &token)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings inherited from whoever runs the tests would otherwise reach the program. keys()
    // returns a copy, so removing entries inside the loop does not disturb it.
    for (const QString &name : environment.keys()) {
        if (name.startsWith(u"TARNIX_"))
            environment.remove(name);
    }
    environment.insert("TARNIX_BASE_URL", service);
    environment.insert("TARNIX_ENVIRONMENT", "local");
    environment.insert("TARNIX_TOKEN", token);
    // No keyring answers here.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    m_process.setProcessEnvironment(environment);
    m_process.setStandardInputFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                     [this] { out += m_process.readAllStandardOutput(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { err += m_process.readAllStandardError(); });
    m_process.start(QStringLiteral(TARNIX_CLI_PATH), arguments);
}

TarnixRun::~TarnixRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool TarnixRun::finishes(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

int TarnixRun::exitCode() const
{
    // After a crash or a kill, exitCode() carries no meaning of its own, hence -1.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString TarnixRun::key() const
{
    // "Build abc started" gives "abc": the text after the first "Build ", up to the next space.
    // Without "Build " the key is empty.
    return QString::fromUtf8(err).section("Build ", 1).section(' ', 0, 0);
}
