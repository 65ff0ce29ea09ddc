#pragma once

#include "builds/build.h"
#include "cli/command.h"

#include <QCoroTask>

class LogLineStore;

// Prints a log's complete lines to standard output as they arrive, each once; the
// log may be replaced by a longer copy of itself (the log so far, the whole log).
class LogPrinter : public QObject {
    Q_OBJECT
public:
    explicit LogPrinter(LogLineStore &log, QObject *parent = nullptr);
    // Prints what is left, the last line too.
    void printRest();

private:
    void printUpTo(qsizetype end);

    LogLineStore &m_log;
    qsizetype m_printed = 0;
};

// Follows `build` until it ends, printing its log (unless --json), and gives the exit
// code of its result. Ctrl-C leaves it running and says how to follow it again.
// The log so far is taken once the stream is open, even for a build just started:
// the stream may have missed its first lines, and the numbered events join the log
// without a gap or a repeat.
QCoro::Task<int> followBuild(CommandContext &context, Build build);
