/*
 * Defines the commands that look at or stop a build that already exists, each taking the build's
 * key as its first argument. Every command asks the service first and turns an error into an exit
 * code through reportFailure. Records go to standard output through printBuildRecord, which
 * chooses between JSON and text, so status and stop print alike. Only logs can wait, and then it
 * hands the build over to followBuild.
 */
#include "builds/build_services.h"
#include "builds/follow/build_follower.h"
#include "builds/log/log_line_store.h"
#include "cli/build_following.h"
#include "cli/build_records.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

namespace {

// Shared by the declaration in followCommands and the test in logs, so both use one name.
const QCommandLineOption followOption(QStringLiteral("follow"));

// The build's record in lines for people.
void printBuild(const Build &build, const std::optional<QString> &errorMessage)
{
    const L10n &l10n = locator().get<L10n>();
    // Each value is optional and an empty one drops its row, so a build that is still running has
    // no line for its finish time. The status prefers the readable label and falls back to the
    // code.
    const QList<std::pair<QString, std::optional<QString>>> rows{
        {l10n.buildDetailName(), build.name},
        {l10n.cliKeyLabel(), build.key},
        {l10n.buildDetailStatus(), build.status ? build.status : build.statusCode},
        {l10n.buildDetailBuildType(), buildTypeCode(build.buildType)},
        {l10n.buildDetailApp(), build.application},
        {l10n.buildDetailFlutterVersion(), build.flutterVersion},
        {l10n.buildDetailCreator(), build.creator},
        {l10n.cliFinished(), build.finishTimeFormatted()},
        {l10n.cliErrorLabel(), errorMessage},
    };
    for (const auto &[label, value] : rows) {
        if (value)
            Console::out(label + *value);
    }
}

// With --follow the build is fetched and followed to its end or a limit; without it, the log as it
// stands is printed once.
QCoro::Task<int> logs(CommandContext &context)
{
    const QString key = context.argument(0);
    if (context.parser.isSet(followOption)) {
        // Wait limits matter only when following, and are checked before the first request.
        const std::optional<WaitLimits> limits = waitLimits(context.parser);
        if (!limits)
            co_return ExitCode::usage;
        // followBuild starts from a build record and not from a key, so an unknown key already
        // fails here.
        const auto response = co_await BuildServices::fetchBuild(key);
        if (response.error)
            co_return reportFailure(response);
        // Named before it is awaited, as g++ 12 needs (see build).
        auto following = followBuild(context, *response.data, {*limits});
        co_return co_await std::move(following);
    }
    // getLogs fills the store and the printer reads from it afterwards, so the store has to
    // outlive both steps. Nothing is printed if the request fails.
    LogLineStore log;
    const auto response = co_await BuildServices::getLogs(key, log);
    if (response.error)
        co_return reportFailure(response);
    LogPrinter(log, context.json ? LogPrinter::Form::jsonLines : LogPrinter::Form::text, LogPrinter::Stream::output)
        .printRest();
    co_return ExitCode::success;
}

// `errorMessage` is left out by stop, whose answers carry only the build; status passes the one it
// fetched.
void printBuildRecord(const CommandContext &context, const Build &build,
                      const std::optional<QString> &errorMessage = std::nullopt)
{
    if (context.json)
        printJson(buildJson(build, errorMessage));
    else
        printBuild(build, errorMessage);
}

QCoro::Task<int> status(CommandContext &context)
{
    // Unlike a plain fetchBuild, this also brings the build's error message.
    const auto response = co_await fetchBuildRecord(context.argument(0));
    if (response.error)
        co_return reportFailure(response);
    printBuildRecord(context, response.data->build, response.data->errorMessage);
    co_return ExitCode::success;
}

// Stopping a build that has already ended is no failure: it is where it was asked to be.
QCoro::Task<int> stop(CommandContext &context)
{
    const QString key = context.argument(0);
    const auto response = co_await BuildServices::buildStop(key);
    if (!response.error) {
        printBuildRecord(context, *response.data);
        co_return ExitCode::success;
    }
    // A 4xx may mean that the build had already ended, so its state is looked up. 401 is left out
    // because the second request would carry the same refused credential, and 5xx because it says
    // nothing about the build.
    if (response.statusCode >= 400 && response.statusCode < 500 && response.statusCode != 401) {
        const auto current = co_await BuildServices::fetchBuild(key);
        if (!current.error && isFinalStatus(current.data->statusCode)) {
            // The note goes to standard error and the record to standard output, so a script
            // reading the JSON gets the same shape as after a real stop.
            Console::error(locator().get<L10n>().cliAlreadyEnded(key, current.data->statusCode.value_or(QString())));
            printBuildRecord(context, *current.data);
            co_return ExitCode::success;
        }
    }
    // Reports the answer to the stop request, even when the lookup failed too: for an unknown key
    // the user sees the first error.
    co_return reportFailure(response);
}

} // namespace

QList<Command> followCommands()
{
    const L10n &l10n = locator().get<L10n>();
    return {
        {.name = QStringLiteral("logs"),
         .summary = l10n.cliLogsSummary(),
         .declare =
             [](CommandSyntax &syntax) {
                 // logs adds options to the build key; status and stop need the key alone and pass
                 // declareBuildKey itself.
                 declareBuildKey(syntax);
                 syntax.addOption(followOption, locator().get<L10n>().cliFollowOptionHelp());
                 declareWaitLimits(syntax);
             },
         .run = logs},
        {.name = QStringLiteral("status"),
         .summary = l10n.cliStatusSummary(),
         .declare = declareBuildKey,
         .run = status},
        {.name = QStringLiteral("stop"), .summary = l10n.cliStopSummary(), .declare = declareBuildKey, .run = stop},
    };
}
