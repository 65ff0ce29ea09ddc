#pragma once

#include "builds/build.h"
#include "builds/follow/build_follower.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class InterruptWatcher;
class QCommandLineParser;
class CommandSyntax;

// How long a wait may last: all of it (--timeout, none by default), and one
// outage of the service (--max-outage).
struct WaitLimits {
    std::optional<std::chrono::seconds> timeout;
    std::chrono::seconds maxOutage = std::chrono::minutes(10);
};

void declareWaitLimits(CommandSyntax &syntax);
// The limits the options give; none (after a message) for a duration that is not one.
std::optional<WaitLimits> waitLimits(const QCommandLineParser &parser);

// One wait on a build of the service: its follower, the outage told on standard
// error when it begins and ends, Ctrl-C (SIGTERM, SIGHUP) and the limits.
class BuildWait {
public:
    enum class End {
        buildEnded, // final, or the service refused the credential
        done, // what the caller waited for
        interrupted,
        timedOut,
        outageTooLong,
    };

    BuildWait(Build build, WaitLimits limits, InterruptWatcher &interrupts);
    ~BuildWait();

    BuildFollower &follower() { return m_follower; }
    // Follows the build until it ends, `done` holds or the wait is cut short. The
    // follower has ended, and its last fetch finished, when this returns.
    QCoro::Task<End> run(std::function<bool()> done = {});
    // Says on standard error why a wait was cut short and how to take it up again
    // (`again`, a command line), and gives its exit code.
    static int reportCutShort(End end, const QString &again);

private:
    BuildFollower m_follower;
    WaitLimits m_limits;
    InterruptWatcher &m_interrupts;
};
