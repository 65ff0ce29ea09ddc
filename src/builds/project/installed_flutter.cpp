#include "builds/project/installed_flutter.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <QCoroProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

// The system shell running `command`, so that its program search and wrapper scripts apply.
void startInShell(QProcess &process, const QString &command)
{
#ifdef Q_OS_WIN
    process.setProgram(qEnvironmentVariable("ComSpec", QStringLiteral("cmd.exe")));
    process.setArguments({QStringLiteral("/d"), QStringLiteral("/c"), command});
#else
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), command});
    // A group of its own, so that ending it also ends what the scripts started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
}

void endWithEverythingItStarted(QProcess &process)
{
#ifdef Q_OS_UNIX
    ::kill(-pid_t(process.processId()), SIGKILL);
#endif
    process.kill();
}

} // namespace

QCoro::Task<std::optional<QString>> getInstalledFlutterVersion(InstalledFlutterQuery query)
{
    QProcess process;
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    startInShell(process, query.useFVM ? QStringLiteral("fvm flutter --version") : QStringLiteral("flutter --version"));
    if (!co_await qCoro(process).start(QIODevice::ReadOnly))
        co_return std::nullopt;
    if (!co_await qCoro(process).waitForFinished(query.timeLimit)) {
        endWithEverythingItStarted(process);
        co_await qCoro(process).waitForFinished(std::chrono::seconds(5));
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return std::nullopt;
    static const QRegularExpression versionLine(QStringLiteral(R"(Flutter (\d+\.\d+\.\d+))"));
    const QRegularExpressionMatch match = versionLine.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!match.hasMatch())
        co_return std::nullopt;
    co_return match.captured(1);
}
