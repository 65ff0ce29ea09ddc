/*
 * Implements the commands that list what the service holds, and hands them out through
 * listCommands() as names, summaries and coroutines to run. Builds, apps, accounts and teams share
 * printList(), which awaits a fetch, turns an error into an exit code, then prints either a JSON
 * array or a table; these commands supply the fetch, the headers and the two converters. The
 * Flutter versions take their own path, since their JSON is an object and their text a bare list.
 */
#include "apple_development/apple_services.h"
#include "apple_development/application_services.h"
#include "apple_development/developer_account.h"
#include "builds/build_services.h"
#include "cli/build_records.h"
#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "l10n/l10n.h"
#include "team/team.h"
#include "team/team_services.h"

namespace {

// Rows of text in columns as wide as their widest cell; the last column is not padded.
void printTable(const QStringList &header, const QList<QStringList> &rows)
{
    // One width per header cell, so a row may have fewer cells than the header but not more: the
    // loop below indexes the widths by the row's own column.
    QList<qsizetype> widths(header.size(), 0);
    for (const QStringList &row : QList<QStringList>{header} + rows) {
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row.at(column).size());
    }
    for (const QStringList &row : QList<QStringList>{header} + rows) {
        QString line;
        // A cell before the row's last is padded to its column's width plus a gap of two: where
        // the widest cell has 5 characters, the next column starts after 7.
        for (qsizetype column = 0; column < row.size(); ++column)
            line += column + 1 < row.size() ? row.at(column).leftJustified(widths[column] + 2) : row.at(column);
        Console::out(line);
    }
}

// Fetches a list and prints it as a table or, with --json, as an array.
template<typename T, typename Fetch, typename ToJson, typename ToRow>
QCoro::Task<int> printList(CommandContext &context, Fetch fetch, QStringList header, ToJson toJson, ToRow toRow)
{
    // The callables and the header are taken by value, so they live in the coroutine's frame
    // across this wait, after the caller's temporaries are gone. The context is a reference and
    // must outlive the task.
    const APIResponse<QList<T>> response = co_await fetch();
    // The data is dereferenced without a check further down, so an error has to leave first.
    if (response.error)
        co_return reportFailure(response);
    if (context.json) {
        printJson(jsonArray(*response.data, toJson));
        co_return ExitCode::success;
    }
    // An empty list still prints the header line here, and an empty array with --json.
    QList<QStringList> rows;
    for (const T &record : *response.data)
        rows.append(toRow(record));
    printTable(header, rows);
    co_return ExitCode::success;
}

QCoro::Task<int> builds(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    return printList<BuildRecord>(
        context, fetchBuildRecords,
        {l10n.cliKeyColumn(), l10n.cliStatusColumn(), l10n.cliTypeColumn(), l10n.cliApplicationColumn(),
         l10n.cliFinishedColumn(), l10n.cliNameColumn()},
        [](const BuildRecord &record) { return buildJson(record.build, record.errorMessage); },
        [](const BuildRecord &record) {
            // The cells follow the header's order. A missing value becomes an empty cell, which
            // keeps the later columns in place. The record's error message goes only into the
            // JSON.
            const Build &build = record.build;
            return QStringList{build.key.value_or(QString()),
                               build.statusCode.value_or(QString()),
                               buildTypeCode(build.buildType),
                               build.application.value_or(QString()),
                               build.finishTimeFormatted().value_or(QString()),
                               build.name.value_or(QString())};
        });
}

QCoro::Task<int> apps(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    return printList<Application>(
        context, ApplicationServices::getApplicationList,
        {l10n.cliKeyColumn(), l10n.cliBundleIdColumn(), l10n.cliAccountColumn(), l10n.cliNameColumn()},
        [](const Application &application) { return application.toJson(); },
        [](const Application &application) {
            return QStringList{application.key, application.bundleId,
                               application.account ? application.account->name : QString(), application.name};
        });
}

QCoro::Task<int> accounts(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    return printList<DeveloperAccount>(
        context, AppleServices::getDeveloperAccountList,
        {l10n.cliKeyColumn(), l10n.cliTeamIdColumn(), l10n.cliApiKeyIdColumn(), l10n.cliNameColumn()},
        [](const DeveloperAccount &account) { return account.toJson(); },
        [](const DeveloperAccount &account) {
            return QStringList{account.key, account.appleId, account.apiKeyId, account.name};
        });
}

QCoro::Task<int> teams(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    return printList<Team>(context, TeamServices::getTeams,
                           {l10n.cliKeyColumn(), l10n.cliMembersColumn(), l10n.cliNameColumn()}, teamJson,
                           [](const Team &team) {
                               return QStringList{team.key, QString::number(team.members.size()), team.name};
                           });
}

// The versions the service offers, newest first: the one a build takes when nothing
// chooses another.
QCoro::Task<int> flutterVersions(CommandContext &context)
{
    const auto response = co_await BuildServices::getFlutterVersionList();
    if (response.error)
        co_return reportFailure(response);
    if (context.json) {
        // The first version is the default; value(0) gives an empty string on an empty list, where
        // at(0) would be out of range. With 3.2 and 3.1 returned in that order, default_version is
        // 3.2.
        printJson(QJsonObject{{"versions", QJsonArray::fromStringList(*response.data)},
                              {"default_version", response.data->value(0)}});
        co_return ExitCode::success;
    }
    for (const QString &version : *response.data)
        Console::out(version);
    co_return ExitCode::success;
}

} // namespace

QList<Command> listCommands()
{
    // The summaries are read here, so L10n must be registered in the locator before this call.
    const L10n &l10n = locator().get<L10n>();
    return {
        {.name = QStringLiteral("builds"), .summary = l10n.cliBuildsSummary(), .run = builds},
        {.name = QStringLiteral("apps"), .summary = l10n.cliAppsSummary(), .run = apps},
        {.name = QStringLiteral("accounts"), .summary = l10n.cliAccountsSummary(), .run = accounts},
        {.name = QStringLiteral("teams"), .summary = l10n.cliTeamsSummary(), .run = teams},
        {.name = QStringLiteral("flutter-versions"),
         .summary = l10n.cliFlutterVersionsSummary(),
         .run = flutterVersions},
    };
}
