#include "cli/build_following.h"

#include "builds/follow/build_follower.h"
#include "builds/log_line_store.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "commons/locator.h"
#include "commons/platform/terminal.h"
#include "l10n/l10n.h"

#include <QCoroTimer>

namespace {

// How often the wait looks whether the build ended or the user pressed Ctrl-C.
constexpr auto followCheck = std::chrono::milliseconds(50);

} // namespace

LogPrinter::LogPrinter(LogLineStore &log, QObject *parent)
    : QObject(parent)
    , m_log(log)
{
    // The last line may still grow: only the lines before it are complete.
    const auto printComplete = [this] { printUpTo(m_log.lineCount() - 1); };
    connect(&log, &LogLineStore::linesAppended, this, printComplete);
    connect(&log, &LogLineStore::wasReset, this, printComplete);
}

void LogPrinter::printRest()
{
    printUpTo(m_log.lineCount());
}

void LogPrinter::printUpTo(qsizetype end)
{
    QByteArray text;
    for (; m_printed < end; ++m_printed) {
        const QString line = m_log.line(m_printed);
        // The empty line after the last line break is no line of the log.
        if (m_printed == m_log.lineCount() - 1 && line.isEmpty())
            break;
        text += line.toUtf8() + '\n';
    }
    if (!text.isEmpty())
        Console::outRaw(text);
}

QCoro::Task<int> followBuild(CommandContext &context, Build build)
{
    const L10n &l10n = locator().get<L10n>();
    const QString key = build.key.value_or(QString());
    BuildFollower follower(build);
    std::optional<LogPrinter> printer;
    if (!context.json)
        printer.emplace(follower.logs());
    bool ended = false;
    bool interrupted = false;
    QObject watching;
    QObject::connect(&follower, &BuildFollower::buildFetched, &watching, [&] { ended = follower.isFinished(); });
    QObject::connect(&follower, &BuildFollower::refusedCredential, &watching, [&] { ended = true; });
    QObject::connect(&context.interrupts, &InterruptWatcher::interrupted, &watching, [&] { interrupted = true; });
    if (!follower.isFinished())
        follower.startLogsStream();
    follower.requestBuildInfo();
    while (!ended && !interrupted)
        co_await QCoro::sleepFor(followCheck);
    if (interrupted) {
        follower.end();
        Console::error(l10n.cliDetached(key));
        // The closed stream and a fetch under way finish before the follower goes:
        // the process would otherwise end with them half torn down.
        do
            co_await QCoro::sleepFor(followCheck);
        while (follower.fetching());
        co_return ExitCode::interrupted;
    }
    if (printer)
        printer->printRest();
    if (follower.credentialRefused()) {
        Console::error(l10n.cliCredentialRefused());
        co_return ExitCode::notSignedIn;
    }
    const Build &result = *follower.currentBuild();
    if (context.json)
        printJson(buildJson(result));
    Console::error(l10n.cliBuildEnded(key, result.status.value_or(result.statusCode.value_or(QString()))));
    co_return result.hasSucceeded() ? ExitCode::success : ExitCode::buildFailed;
}
