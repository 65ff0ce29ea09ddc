#include "builds/build_services.h"
#include "builds/follow/build_follower.h"
#include "builds/log_line_store.h"
#include "cli/build_following.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

namespace {

const QCommandLineOption followOption(QStringLiteral("follow"));

// The build's record in lines for people.
void printBuild(const Build &build)
{
    const L10n &l10n = locator().get<L10n>();
    const QList<std::pair<QString, std::optional<QString>>> rows{
        {l10n.buildDetailName(), build.name},
        {l10n.cliKeyLabel(), build.key},
        {l10n.buildDetailStatus(), build.status ? build.status : build.statusCode},
        {l10n.buildDetailBuildType(), build.buildType},
        {l10n.buildDetailApp(), build.application},
        {l10n.buildDetailFlutterVersion(), build.flutterVersion},
        {l10n.buildDetailCreator(), build.creator},
        {l10n.cliFinished(), build.finishTimeFormatted()},
    };
    for (const auto &[label, value] : rows) {
        if (value)
            Console::out(label + *value);
    }
}

QCoro::Task<int> logs(CommandContext &context)
{
    const std::optional<QString> key = singleArgument(context.parser, buildKeyName());
    if (!key)
        co_return ExitCode::usage;
    if (context.parser.isSet(followOption)) {
        const auto response = co_await BuildServices::fetchBuild(*key);
        if (response.error)
            co_return reportFailure(response);
        co_return co_await followBuild(context, *response.data);
    }
    LogLineStore log;
    const auto response = co_await BuildServices::getLogs(*key, log);
    if (response.error)
        co_return reportFailure(response);
    LogPrinter(log).printRest();
    co_return ExitCode::success;
}

// Asks `request` about the build KEY and prints the build it answers with.
QCoro::Task<int> printBuildAnswer(CommandContext &context, QCoro::Task<APIResponse<Build>> (*request)(QString))
{
    const std::optional<QString> key = singleArgument(context.parser, buildKeyName());
    if (!key)
        co_return ExitCode::usage;
    const auto response = co_await request(*key);
    if (response.error)
        co_return reportFailure(response);
    if (context.json)
        printJson(buildJson(*response.data));
    else
        printBuild(*response.data);
    co_return ExitCode::success;
}

QCoro::Task<int> status(CommandContext &context)
{
    return printBuildAnswer(context, BuildServices::fetchBuild);
}

QCoro::Task<int> stop(CommandContext &context)
{
    return printBuildAnswer(context, BuildServices::buildStop);
}

} // namespace

QList<Command> followCommands()
{
    const L10n &l10n = locator().get<L10n>();
    return {
        {QStringLiteral("logs"), l10n.cliLogsSummary(), true,
         [](QCommandLineParser &parser) {
             declareBuildKey(parser);
             QCommandLineOption follow = followOption;
             follow.setDescription(locator().get<L10n>().cliFollowOptionHelp());
             parser.addOption(follow);
         },
         logs},
        {QStringLiteral("status"), l10n.cliStatusSummary(), true, declareBuildKey, status},
        {QStringLiteral("stop"), l10n.cliStopSummary(), true, declareBuildKey, stop},
    };
}
