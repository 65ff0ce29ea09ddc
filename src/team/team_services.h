#pragma once

#include "commons/http/api_response.h"
#include "team/team.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// The team endpoints, with the team links of applications and developer accounts.
// Stateless; every operation completes later and never throws. Keys and usernames
// travel as one path segment each.
namespace TeamServices {

QCoro::Task<APIResponse<QList<Team>>> getTeams();
QCoro::Task<APIResponse<Team>> getTeam(QString key);
QCoro::Task<APIResponse<Team>> createTeam(QString name);
QCoro::Task<APIResponse<bool>> deleteTeam(Team team);
// Both answer the team as it is after the change.
QCoro::Task<APIResponse<Team>> addMemberToTeam(Team team, QString username);
QCoro::Task<APIResponse<Team>> removeMemberToTeam(Team team, QString username);
// These answer the teams of the application (or account) after the change.
QCoro::Task<APIResponse<QList<Team>>> linkApplication(Application application, Team team);
QCoro::Task<APIResponse<QList<Team>>> unlinkApplication(Application application, Team team);
QCoro::Task<APIResponse<QList<Team>>> linkDeveloperAccount(DeveloperAccount account, Team team);
QCoro::Task<APIResponse<QList<Team>>> unlinkDeveloperAccount(DeveloperAccount account, Team team);

} // namespace TeamServices
