#pragma once

#include "builds/build.h"
#include "cli/command.h"
#include "cli/json_records.h"

#include <QCoroTask>

#include <chrono>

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

// How long a wait may last: all of it (--timeout, none by default), and one
// outage of the service (--max-outage).
struct WaitLimits {
    std::optional<std::chrono::seconds> timeout;
    std::chrono::seconds maxOutage = std::chrono::minutes(10);
};

void declareWaitLimits(CommandSyntax &syntax);
// The limits the options give; none (after a message) for a duration that is not one.
std::optional<WaitLimits> waitLimits(const QCommandLineParser &parser);

// Follows `build` until it ends, printing its log (on standard error with --json,
// whose document goes to standard output), and gives the exit code of its result.
// Ctrl-C, SIGTERM and SIGHUP leave it running and say how to follow it again; so
// does --timeout, with its own code. An outage is told on standard error when it
// begins and ends, and given up after the limit.
// The log so far is taken once the stream is open, even for a build just started:
// the stream may have missed its first lines, and the numbered events join the log
// without a gap or a repeat.
// A build started here (`started`) has its start's settings in the document.
QCoro::Task<int> followBuild(CommandContext &context, Build build, WaitLimits limits,
                             std::optional<StartedBuild> started = std::nullopt);
