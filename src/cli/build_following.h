#pragma once

#include "builds/build.h"
#include "cli/command.h"
#include "builds/tunnel_information.h"
#include "cli/build_wait.h"
#include "cli/json_records.h"

#include <QCoroTask>

class LogLineStore;

// Prints a log's complete lines as they arrive, each once, through `print`; the
// log may be replaced by a longer copy of itself (the log so far, the whole log).
class LogPrinter : public QObject {
    Q_OBJECT
public:
    enum class Form { text, jsonLines };
    enum class Stream { output, error };

    LogPrinter(LogLineStore &log, Form form, Stream stream, QObject *parent = nullptr);
    // Prints what is left, the last line too.
    void printRest();

private:
    void printUpTo(qsizetype end);

    LogLineStore &m_log;
    Form m_form;
    Stream m_stream;
    qsizetype m_printed = 0;
};

// What a wait on a build carries besides the build: for a build started here,
// what its start knew (for the document) and the SSH tunnel it asked for.
struct Following {
    WaitLimits limits;
    std::optional<StartedBuild> started = std::nullopt;
    std::optional<TunnelInformation> tunnel = std::nullopt;
};

// Follows `build` until it ends, printing its log (on standard error with --json,
// whose document goes to standard output), and gives the exit code of its result.
// Ctrl-C, SIGTERM and SIGHUP leave it running and say how to follow it again; so
// does --timeout, with its own code. An outage is told on standard error when it
// begins and ends, and given up after the limit.
// The log so far is taken once the stream is open, even for a build just started:
// the stream may have missed its first lines, and the numbered events join the log
// without a gap or a repeat.
// A configuration build's Mac is shown once it is open, and the tunnel asked for
// kept up until the build ends; being stopped is how such a build ends well.
QCoro::Task<int> followBuild(CommandContext &context, Build build, Following following);
