#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>

// How a run of git ended.
struct GitOutcome {
    enum class End { finished, notStarted, timedOut };

    End end = End::notStarted;
    int exitCode = -1;
    QString output;
    QString errorOutput;
    QString startError; // the system's reason when git could not be started

    bool succeeded() const { return end == End::finished && exitCode == 0; }
};

// Runs git with `arguments` (no shell) in `folder`, with nothing on its input.
// Ended after `timeLimit`, so that nobody waits on it forever.
QCoro::Task<GitOutcome> runGit(QStringList arguments, QString folder,
                               std::chrono::milliseconds timeLimit = std::chrono::seconds(60));
