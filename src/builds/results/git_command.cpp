#include "builds/results/git_command.h"

#include "commons/platform/process_tree.h"

#include <QProcess>

#include <QCoroProcess>

QCoro::Task<GitOutcome> runGit(QStringList arguments, QString folder, std::chrono::milliseconds timeLimit)
{
    GitOutcome outcome;
    const ProgramOnPath git = programOnPath(QStringLiteral("git"));
    if (!git.refusal.isEmpty()) {
        outcome.startError = git.refusal;
        co_return outcome;
    }
    QProcess process;
    process.setProgram(git.program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!co_await qCoro(process).start(QIODevice::ReadOnly)) {
        outcome.startError = process.errorString();
        co_return outcome;
    }
    if (!co_await qCoro(process).waitForFinished(timeLimit)) {
        process.kill();
        co_await qCoro(process).waitForFinished(std::chrono::seconds(5));
        outcome.end = GitOutcome::End::timedOut;
        co_return outcome;
    }
    outcome.end = GitOutcome::End::finished;
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.output = QString::fromUtf8(process.readAllStandardOutput());
    outcome.errorOutput = QString::fromUtf8(process.readAllStandardError());
    co_return outcome;
}
