#pragma once

#include "commons/list_provider.h"
#include "team/team.h"

class UserProvider;

// The signed-in user's teams, shared by the team pages.
class TeamProvider : public ListProvider<Team> {
    Q_OBJECT
public:
    explicit TeamProvider(QObject *parent = nullptr);

    const std::optional<QList<Team>> &teams() const { return list(); }
    bool hasTeams() const { return hasItems(); }

    // Fetches again while a user is signed in.
    void updateProviders(const UserProvider &users);
    QCoro::Task<APIResponse<QList<Team>>> fetchTeams();
    // Both change a present list only, without asking the service.
    void addTeam(const Team &team);
    void removeTeam(const Team &team);
};
