// tarnix connect: the remote Mac of a configuration build, and the SSH tunnel to it.

#include "builds/build_services.h"
#include "builds/follow/build_follower.h"
#include "builds/project/form_texts.h"
#include "cli/build_wait.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/remote_access.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

namespace {

// The three options are built before main with their names only. Their help texts come from L10n
// when the command is declared, and tunnelOf and remoteCommands share the same objects, so the
// names declared and read cannot drift apart.
const QCommandLineOption tunnelPortOption(QStringLiteral("tunnel-port"), QString(), QStringLiteral("PORT"));
const QCommandLineOption tunnelHostOption(QStringLiteral("tunnel-host"), QString(), QStringLiteral("HOST"));
const QCommandLineOption tunnelRemotePortOption(QStringLiteral("tunnel-remote-port"), QString(),
                                                QStringLiteral("PORT"));

// The tunnel the options ask for. `valid` is false (after a message) when they
// ask for one wrongly.
std::optional<TunnelInformation> tunnelOf(const QCommandLineParser &parser, bool &valid)
{
    // An empty result has two meanings, told apart only by `valid`: no tunnel asked for (true), or
    // one asked for wrongly (false). Callers must check `valid` before they take an empty result
    // as no tunnel.
    const L10n &l10n = locator().get<L10n>();
    valid = true;
    // A missing option and an unreadable port both give nullopt; only the second prints a message
    // and clears `valid`.
    const auto port = [&](const QCommandLineOption &option) -> std::optional<int> {
        if (!parser.isSet(option))
            return std::nullopt;
        const std::optional<quint16> parsed = parsePort(parser.value(option));
        if (!parsed) {
            Console::error(l10n.cliNotAPort(optionText(option), parser.value(option)));
            valid = false;
        }
        return parsed;
    };
    // Both ports are read before `valid` is tested, so two bad ports are reported in one run.
    const std::optional<int> local = port(tunnelPortOption);
    const std::optional<int> remote = port(tunnelRemotePortOption);
    if (!valid)
        return std::nullopt;
    // The local port is what makes a tunnel. The host or the remote port without it is a usage
    // error, reported for each of the two that is set.
    if (!parser.isSet(tunnelPortOption)) {
        for (const QCommandLineOption *option : {&tunnelHostOption, &tunnelRemotePortOption}) {
            if (parser.isSet(*option)) {
                Console::error(l10n.cliTunnelNeedsPort(optionText(*option)));
                valid = false;
            }
        }
        return std::nullopt;
    }
    const QString host = parser.isSet(tunnelHostOption) ? parser.value(tunnelHostOption) : QStringLiteral("localhost");
    // `local` holds a value here, since the option is set and a failed parse has returned above.
    // `remote` may still be empty: `--tunnel-port 8080` alone gives {8080, "localhost", nullopt}.
    return TunnelInformation{*local, host, remote};
}

// Checks the options, then the build, then waits while RemoteAccess, fed by the follower, shows
// the details and holds the tunnel. The exit code is chosen only after the access is closed.
QCoro::Task<int> connectToBuild(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    const QString key = context.argument(0);
    bool valid = true;
    const std::optional<TunnelInformation> tunnel = tunnelOf(context.parser, valid);
    // Read even when the tunnel options were wrong, and before any request, so a usage error costs
    // no call to the service.
    const std::optional<WaitLimits> limits = waitLimits(context.parser);
    if (!valid || !limits)
        co_return ExitCode::usage;
    const auto response = co_await BuildServices::fetchBuild(key);
    if (response.error)
        co_return reportFailure(response);
    // A reference into `response`, which stays in the coroutine's frame across the awaits below.
    const Build &build = *response.data;
    const QString type = buildTypeCode(build.buildType);
    if (type != u"configuration") {
        Console::error(l10n.cliNotConfiguration(key, type));
        co_return ExitCode::usage;
    }
    // A build that has ended has no Mac left to reach, so this counts as a failure, unlike a build
    // that ends after the Mac was reached.
    if (isFinalStatus(build.statusCode)) {
        Console::error(l10n.cliAlreadyEnded(key, build.statusCode.value_or(QString())));
        co_return ExitCode::buildFailed;
    }
    // Passwords are shown only when standard output is a terminal, so a redirected run does not
    // leave them in a file or log.
    RemoteAccess access(key, {.form = context.json ? RemoteAccess::Form::json : RemoteAccess::Form::text,
                              .showPasswords = context.stdoutIsTerminal,
                              .tunnel = tunnel});
    BuildWait wait(build, *limits, context.interrupts);
    BuildFollower &follower = wait.follower();
    // Attached before the wait runs, so the access is already watching when the follower starts to
    // report.
    access.watch(follower);
    if (!build.isConfig())
        Console::error(l10n.cliWaitingForMac(key));
    // Without a tunnel the details are all there is to wait for.
    // Named before they are awaited, as g++ 12 needs (see followBuild).
    auto waiting = wait.run([&] { return access.failed() || (!access.hasTunnel() && access.settled()); });
    const BuildWait::End end = co_await std::move(waiting);
    // Closed ahead of every return below, whatever ended the wait.
    auto closing = access.close();
    co_await std::move(closing);
    // A Mac going down with its build ends the tunnel before the build's end is heard of.
    if (access.failed() && access.wasForwarding()) {
        // A dropped tunnel looks the same for a network fault and for a Mac that has gone, so the
        // build is asked for again. Only a final status turns the failure into success; a failed
        // request leaves it a service failure.
        const auto current = co_await BuildServices::fetchBuild(key);
        if (!current.error && isFinalStatus(current.data->statusCode)) {
            Console::error(l10n.cliMacGone(key, current.data->statusCode.value_or(QString())));
            co_return ExitCode::success;
        }
    }
    // Comes before the switch, because a failed access also ends the wait and would otherwise be
    // taken for success.
    if (access.failed())
        co_return ExitCode::service;
    switch (end) {
    case BuildWait::End::done:
        co_return ExitCode::success;
    case BuildWait::End::buildEnded:
        // A refused credential also arrives as the build's end, so it is sorted out before the
        // status is read.
        if (follower.credentialRefused()) {
            Console::error(l10n.cliCredentialRefused());
            co_return ExitCode::notSignedIn;
        }
        Console::error(l10n.cliMacGone(key, follower.currentBuild()->statusCode.value_or(QString())));
        // Once the Mac was reached, the build's end is the normal end of the session; before that,
        // the user never got a connection.
        co_return access.reached() ? ExitCode::success : ExitCode::buildFailed;
    default:
        // The command line is handed over so that the report can name what to run again.
        co_return BuildWait::reportCutShort(end, QStringLiteral("tarnix connect ") + key);
    }
}

} // namespace

QList<Command> remoteCommands()
{
    const L10n &l10n = locator().get<L10n>();
    return {
        {.name = QStringLiteral("connect"),
         .summary = l10n.cliConnectSummary(),
         .declare =
             [](CommandSyntax &syntax) {
                 // The lambda captures nothing and looks up L10n itself, as the locals of
                 // remoteCommands are gone once the list is returned.
                 const L10n &l10n = locator().get<L10n>();
                 declareBuildKey(syntax);
                 syntax.addOption(tunnelPortOption, l10n.cliTunnelPortOptionHelp());
                 syntax.addOption(tunnelHostOption, l10n.cliTunnelHostOptionHelp());
                 syntax.addOption(tunnelRemotePortOption, l10n.cliTunnelRemotePortOptionHelp());
                 declareWaitLimits(syntax);
             },
         .run = connectToBuild},
    };
}
