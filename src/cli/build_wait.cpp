/*
 * Waits on one build by looking at flags every 50 ms. Signals of the follower and of the interrupt
 * watcher set the flags, and run() stops on one of them, on the caller's predicate or on a limit.
 * It then ends the follower, lets its last fetch finish and returns the reason, which
 * reportCutShort turns into a message and an exit code. The limits are read from the two options
 * declared here.
 */
#include "cli/build_wait.h"

#include "cli/command.h"
#include "cli/console.h"
#include "cli/duration.h"
#include "cli/exit_code.h"
#include "commons/platform/terminal.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QCoroTimer>

namespace {

// How often the wait looks whether it is over.
constexpr auto waitCheck = std::chrono::milliseconds(50);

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
        // m_since also marks that an outage is under way: later updates with another countdown
        // neither repeat the message nor restart the clock.
        if (retryIn && !m_since) {
            m_since = std::chrono::steady_clock::now();
            Console::error(l10n.cliConnectionLost(QString::number(*retryIn)));
        } else if (!retryIn && m_since && m_follower.streamOpen()) {
            // A countdown that is gone does not end the outage by itself. Until the stream is open
            // the attempt may still fail, and the time goes on counting from the first loss.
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

} // namespace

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
        // An option left out keeps the default of WaitLimits: no timeout, ten minutes for an
        // outage.
        if (!parser.isSet(*option))
            continue;
        const std::optional<std::chrono::seconds> duration = parseDuration(parser.value(*option));
        if (!duration) {
            Console::error(locator().get<L10n>().cliNotADuration(optionText(*option), parser.value(*option)));
            return std::nullopt;
        }
        // Told apart by address, since the loop runs over pointers to the two options themselves.
        if (option == &timeoutOption)
            limits.timeout = duration;
        else
            limits.maxOutage = *duration;
    }
    return limits;
}

BuildWait::BuildWait(Build build, WaitLimits limits, InterruptWatcher &interrupts)
    : m_follower(std::move(build))
    , m_limits(limits)
    , m_interrupts(interrupts)
{
}

BuildWait::~BuildWait() = default;

QCoro::Task<BuildWait::End> BuildWait::run(std::function<bool()> done)
{
    OutageReport outage(m_follower);
    bool ended = false;
    bool interrupted = false;
    // The context of the connections below. It is declared after the flags and the outage that the
    // lambdas hold by reference, so it is destroyed before them and takes the connections with it.
    QObject watching;
    QObject::connect(&m_follower, &BuildFollower::buildFetched, &watching, [&] { ended = m_follower.isFinished(); });
    QObject::connect(&m_follower, &BuildFollower::refusedCredential, &watching, [&] { ended = true; });
    QObject::connect(&m_follower, &BuildFollower::changed, &watching, [&] { outage.update(); });
    QObject::connect(&m_interrupts, &InterruptWatcher::interrupted, &watching, [&] { interrupted = true; });
    // A finished build gets no log stream, but its record is requested all the same: `ended`
    // starts false even then, and only buildFetched or refusedCredential sets it.
    if (!m_follower.isFinished())
        m_follower.startLogsStream();
    m_follower.requestBuildInfo();
    const auto since = std::chrono::steady_clock::now();
    const auto timedOut = [&] {
        return m_limits.timeout && std::chrono::steady_clock::now() - since >= *m_limits.timeout;
    };
    // An empty std::function throws when called, so it is tested first.
    const auto isDone = [&] { return done && done(); };
    while (!ended && !isDone() && !interrupted && !timedOut() && outage.lasted() < m_limits.maxOutage)
        co_await QCoro::sleepFor(waitCheck);
    // The loop below sleeps once even with no fetch under way, which gives the event loop a turn
    // to finish the close.
    m_follower.end();
    // The closed stream and a fetch under way finish before the follower goes:
    // the process would otherwise end with them half torn down.
    do
        co_await QCoro::sleepFor(waitCheck);
    while (m_follower.fetching());
    // Several reasons can hold at once, and the flags may still change while the follower winds
    // down, so the order decides: a final state fetched after Ctrl-C still counts as buildEnded.
    if (ended)
        co_return End::buildEnded;
    if (isDone())
        co_return End::done;
    if (interrupted)
        co_return End::interrupted;
    // The clock is read again here: if the timeout has passed by now, it is reported even when the
    // outage stopped the loop.
    co_return timedOut() ? End::timedOut : End::outageTooLong;
}

// For waits that were cut short only: buildEnded and done would land in the default case and be
// told as an interruption, so the caller sorts them out first.
int BuildWait::reportCutShort(End end, const QString &again)
{
    const L10n &l10n = locator().get<L10n>();
    switch (end) {
    case End::timedOut:
        Console::error(l10n.cliTimedOut(again));
        return ExitCode::timedOut;
    case End::outageTooLong:
        Console::error(l10n.cliOutageTooLong(again));
        return ExitCode::service;
    default:
        Console::error(l10n.cliDetached(again));
        return ExitCode::interrupted;
    }
}
