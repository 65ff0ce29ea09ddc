/*
 * Runs the version command as a child process without blocking the caller, then picks the number
 * out of its output. An unknown command, failed start, timeout, bad exit or unmatched output gives
 * none.
 */
#include "builds/project/installed_flutter.h"

#include "commons/platform/process_tree.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <QCoroProcess>

QCoro::Task<std::optional<QString>> getInstalledFlutterVersion(InstalledFlutterQuery query)
{
    QProcess process;
    // The whole tree, since the scripts start the real program as a child of their own.
    ProcessTree tree(process);
    process.setWorkingDirectory(QDir::homePath());
    // A program that asks a question reads end of file here instead of waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const QString versionOption = QStringLiteral("--version");
    const bool known = query.useFVM
                           ? setShellCommand(process, QStringLiteral("fvm"), {QStringLiteral("flutter"), versionOption})
                           : setShellCommand(process, QStringLiteral("flutter"), {versionOption});
    if (!known || !co_await qCoro(process).start(QIODevice::ReadOnly))
        co_return std::nullopt;
    if (!co_await qCoro(process).waitForFinished(query.timeLimit)) {
        tree.end();
        // Gives the ended process time to finish, as destroying a running QProcess would kill it
        // and block.
        co_await qCoro(process).waitForFinished(std::chrono::seconds(5));
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return std::nullopt;
    // Not anchored at the end: "Flutter 3.25.0-0.1.pre" gives "3.25.0".
    static const QRegularExpression versionLine(QStringLiteral(R"(Flutter (\d+\.\d+\.\d+))"));
    const QRegularExpressionMatch match = versionLine.match(QString::fromUtf8(process.readAllStandardOutput()));
    if (!match.hasMatch())
        co_return std::nullopt;
    co_return match.captured(1);
}
