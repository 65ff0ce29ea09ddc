/*
 * Turns each team operation into one REST request and its answer into typed records. An operation
 * builds its path, starts an `APIRequest` and hands the pending task to `teamOf` or `teamsOf`,
 * depending on whether one team or a list is answered; deleting a team yields no record and goes
 * through `whenDone`. Callers check `error` before they read `data`.
 */
#include "team/team_services.h"

#include "commons/http/api_request.h"
#include "commons/http/path_segment.h"
#include "commons/http/response_records.h"

#include <QJsonArray>

namespace {

// The closing slash matters: keys are appended to it directly.
const QString teamsPath = QStringLiteral("api/v1/teams/");
const QString teamRecord = QStringLiteral("team");

QString teamPath(const Team &team)
{
    return teamsPath + pathSegment(team.key) + u'/';
}

// For team key `k1` and username `ann` this gives `api/v1/teams/k1/members/ann/`.
QString memberPath(const Team &team, const QString &username)
{
    return teamPath(team) + QStringLiteral("members/") + pathSegment(username) + u'/';
}

// `recordsPath` is the REST folder of the linked record (applications, developer accounts).
QString linkPath(const QString &recordsPath, const QString &recordKey, const Team &team)
{
    // The record comes first and the team second: application `a1` and team `k1` give
    // `api/v1/applications/a1/teams/k1/`.
    return recordsPath + pathSegment(recordKey) + QStringLiteral("/teams/") + pathSegment(team.key) + u'/';
}

const QString applicationsPath = QStringLiteral("api/v1/applications/");
const QString accountsPath = QStringLiteral("api/v1/developer-accounts/");

QCoro::Task<APIResponse<Team>> teamOf(QCoro::Task<APIResponse<QJsonValue>> request)
{
    const auto response = co_await std::move(request);
    // Must precede the parsing below, which dereferences `data`.
    if (response.error)
        co_return APIResponse<Team>::from(response);
    // A value that is no object skips the parser and ends, like an object `Team::fromJson`
    // rejects, as a malformed response.
    const auto team = response.data->isObject() ? Team::fromJson(response.data->toObject()) : std::nullopt;
    if (!team)
        co_return malformedResponse<Team>(teamRecord);
    co_return APIResponse<Team>::success(*team);
}

QCoro::Task<APIResponse<QList<Team>>> teamsOf(QCoro::Task<APIResponse<QJsonValue>> request)
{
    co_return recordsOf<Team>(co_await std::move(request), teamRecord);
}

} // namespace

namespace TeamServices {

QCoro::Task<APIResponse<QList<Team>>> getTeams()
{
    return teamsOf(APIRequest::get(teamsPath));
}

QCoro::Task<APIResponse<Team>> getTeam(QString key)
{
    return teamOf(APIRequest::get(teamsPath + pathSegment(key) + u'/'));
}

QCoro::Task<APIResponse<Team>> createTeam(QString name)
{
    // A team starts without members: the name `Core` is sent as `name` "Core" and `members` [].
    return teamOf(APIRequest::postOrdered(
        teamsPath, OrderedJsonObject({{QStringLiteral("name"), name}, {QStringLiteral("members"), QJsonArray()}})));
}

QCoro::Task<APIResponse<bool>> deleteTeam(Team team)
{
    return whenDone(APIRequest::deleteRequest(teamPath(team)));
}

QCoro::Task<APIResponse<Team>> addMemberToTeam(Team team, QString username)
{
    return teamOf(APIRequest::post(memberPath(team, username)));
}

QCoro::Task<APIResponse<Team>> removeMemberToTeam(Team team, QString username)
{
    // The same path as for adding; only the HTTP method tells the two apart.
    return teamOf(APIRequest::deleteRequest(memberPath(team, username)));
}

QCoro::Task<APIResponse<QList<Team>>> linkApplication(Application application, Team team)
{
    return teamsOf(APIRequest::post(linkPath(applicationsPath, application.key, team)));
}

QCoro::Task<APIResponse<QList<Team>>> unlinkApplication(Application application, Team team)
{
    return teamsOf(APIRequest::deleteRequest(linkPath(applicationsPath, application.key, team)));
}

QCoro::Task<APIResponse<QList<Team>>> linkDeveloperAccount(DeveloperAccount account, Team team)
{
    return teamsOf(APIRequest::post(linkPath(accountsPath, account.key, team)));
}

QCoro::Task<APIResponse<QList<Team>>> unlinkDeveloperAccount(DeveloperAccount account, Team team)
{
    return teamsOf(APIRequest::deleteRequest(linkPath(accountsPath, account.key, team)));
}

} // namespace TeamServices
