#include "cli/build_following.h"

#include "builds/build_services.h"
#include "builds/follow/build_follower.h"
#include "builds/log/log_line_store.h"
#include "cli/build_records.h"
#include "cli/console.h"
#include "cli/duration.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QCoroTimer>

namespace {

// How often the wait looks whether the build ended or the user pressed Ctrl-C.
constexpr auto followCheck = std::chrono::milliseconds(50);

const QCommandLineOption timeoutOption(QStringLiteral("timeout"), QString(), QStringLiteral("DURATION"));
const QCommandLineOption maxOutageOption(QStringLiteral("max-outage"), QString(), QStringLiteral("DURATION"));

// Tells an outage of the build's stream on standard error when it begins and ends,
// and how long it has lasted.
class OutageReport {
public:
    explicit OutageReport(BuildFollower &follower)
        : m_follower(follower)
    {
    }

    // Looks at the follower's state; says so when it changed.
    void update()
    {
        const L10n &l10n = locator().get<L10n>();
        const std::optional<int> retryIn = m_follower.reconnectingIn();
        if (retryIn && !m_since) {
            m_since = std::chrono::steady_clock::now();
            Console::error(l10n.cliConnectionLost(QString::number(*retryIn)));
        } else if (!retryIn && m_since && m_follower.streamOpen()) {
            m_since.reset();
            Console::error(l10n.cliReconnected());
        }
    }
    // How long the outage under way has lasted; zero without one.
    std::chrono::steady_clock::duration lasted() const
    {
        return m_since ? std::chrono::steady_clock::now() - *m_since : std::chrono::steady_clock::duration::zero();
    }

private:
    BuildFollower &m_follower;
    std::optional<std::chrono::steady_clock::time_point> m_since;
};

// The document of a followed build: the build, and for a succeeded ad hoc build the
// IPA's address.
QCoro::Task<QJsonObject> followedJson(Build build, std::optional<QString> errorMessage,
                                      std::optional<StartedBuild> started)
{
    QJsonObject object = started ? startedJson(build, *started) : buildJson(build);
    if (errorMessage)
        object.insert(QStringLiteral("error_message"), *errorMessage);
    if (build.hasSucceeded() && build.isAdHoc() && build.key) {
        const auto ipa = co_await BuildServices::getIPA(*build.key);
        if (!ipa.error)
            object.insert(QStringLiteral("ipa_url"), *ipa.data);
    }
    co_return object;
}

} // namespace

LogPrinter::LogPrinter(LogLineStore &log, Form form, Stream stream, QObject *parent)
    : QObject(parent)
    , m_log(log)
    , m_form(form)
    , m_stream(stream)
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
    for (; m_printed < end; ++m_printed) {
        const QString line = m_log.line(m_printed);
        // The empty line after the last line break is no line of the log.
        if (m_printed == m_log.lineCount() - 1 && line.isEmpty())
            break;
        if (m_form == Form::jsonLines)
            printJsonLine(QJsonObject{{"line", m_printed + 1}, {"text", line}});
        else if (m_stream == Stream::output)
            Console::out(line);
        else
            Console::error(line);
    }
}

void declareWaitLimits(CommandSyntax &syntax)
{
    const L10n &l10n = locator().get<L10n>();
    syntax.addOption(timeoutOption, l10n.cliTimeoutOptionHelp());
    syntax.addOption(maxOutageOption, l10n.cliMaxOutageOptionHelp());
}

std::optional<WaitLimits> waitLimits(const QCommandLineParser &parser)
{
    WaitLimits limits;
    for (const QCommandLineOption *option : {&timeoutOption, &maxOutageOption}) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<std::chrono::seconds> duration = parseDuration(parser.value(*option));
        if (!duration) {
            Console::error(locator().get<L10n>().cliNotADuration(QStringLiteral("--") + option->names().first(),
                                                                 parser.value(*option)));
            return std::nullopt;
        }
        if (option == &timeoutOption)
            limits.timeout = duration;
        else
            limits.maxOutage = *duration;
    }
    return limits;
}

QCoro::Task<int> followBuild(CommandContext &context, Build build, WaitLimits limits,
                             std::optional<StartedBuild> started)
{
    const L10n &l10n = locator().get<L10n>();
    const QString key = build.key.value_or(QString());
    BuildFollower follower(build);
    // With --json the document alone is on standard output; the log goes beside it.
    LogPrinter printer(follower.logs(), LogPrinter::Form::text,
                       context.json ? LogPrinter::Stream::error : LogPrinter::Stream::output);
    OutageReport outage(follower);
    bool ended = false;
    bool interrupted = false;
    QObject watching;
    QObject::connect(&follower, &BuildFollower::buildFetched, &watching, [&] { ended = follower.isFinished(); });
    QObject::connect(&follower, &BuildFollower::refusedCredential, &watching, [&] { ended = true; });
    QObject::connect(&follower, &BuildFollower::changed, &watching, [&] { outage.update(); });
    QObject::connect(&context.interrupts, &InterruptWatcher::interrupted, &watching, [&] { interrupted = true; });
    if (!follower.isFinished())
        follower.startLogsStream();
    follower.requestBuildInfo();
    const auto since = std::chrono::steady_clock::now();
    const auto timedOut = [&] { return limits.timeout && std::chrono::steady_clock::now() - since >= *limits.timeout; };
    while (!ended && !interrupted && !timedOut() && outage.lasted() < limits.maxOutage)
        co_await QCoro::sleepFor(followCheck);
    follower.end();
    // The closed stream and a fetch under way finish before the follower goes:
    // the process would otherwise end with them half torn down.
    do
        co_await QCoro::sleepFor(followCheck);
    while (follower.fetching());
    if (!ended) {
        int code = ExitCode::interrupted;
        if (interrupted) {
            Console::error(l10n.cliDetached(key));
        } else if (timedOut()) {
            Console::error(l10n.cliTimedOut(key));
            code = ExitCode::timedOut;
        } else {
            Console::error(l10n.cliOutageTooLong(key));
            code = ExitCode::service;
        }
        co_return code;
    }
    printer.printRest();
    if (follower.credentialRefused()) {
        Console::error(l10n.cliCredentialRefused());
        co_return ExitCode::notSignedIn;
    }
    const Build result = *follower.currentBuild();
    // Why a failed build failed is in the service's record only.
    std::optional<QString> errorMessage;
    if (!result.hasSucceeded()) {
        const auto record = co_await fetchBuildRecord(key);
        if (!record.error)
            errorMessage = record.data->errorMessage;
    }
    if (context.json)
        printJson(co_await followedJson(result, errorMessage, started));
    Console::error(l10n.cliBuildEnded(key, result.status.value_or(result.statusCode.value_or(QString()))));
    if (errorMessage)
        Console::error(*errorMessage);
    co_return result.hasSucceeded() ? ExitCode::success : ExitCode::buildFailed;
}
