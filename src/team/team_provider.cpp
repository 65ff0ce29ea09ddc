/*
 * Loads the signed-in user's teams through the list handling of `ListProvider`, and edits that
 * list in place when a team is created or deleted.
 */
#include "team/team_provider.h"

#include "commons/detached.h"
#include "team/team_services.h"
#include "user/user_provider.h"

TeamProvider::TeamProvider(QObject *parent)
    : ListProvider(parent)
{
}

void TeamProvider::updateProviders(const UserProvider &users)
{
    if (users.isConnected())
        startDetached(fetchTeams(), this);
}

QCoro::Task<APIResponse<QList<Team>>> TeamProvider::fetchTeams()
{
    return fetchList(&TeamServices::getTeams, QStringLiteral("Team list not retrieved "));
}

void TeamProvider::addTeam(const Team &team)
{
    editList([&team](QList<Team> &teams) { teams.append(team); });
}

void TeamProvider::removeTeam(const Team &team)
{
    editList([&team](QList<Team> &teams) {
        // Matches by key alone, so a listed copy whose other fields differ still goes; an unlisted
        // key removes nothing.
        teams.removeIf([&team](const Team &listed) { return listed.key == team.key; });
    });
}
