#pragma once

#include "commons/value_notifier.h"
#include "team/team.h"

#include <QObject>

#include <QCoroTask>

#include <functional>

class TeamProvider;
class UserProvider;

// The team detail page: the team as the service last answered it, the tables'
// lists, and the manager's actions on the team and its members.
class TeamDetailViewModel : public QObject {
    Q_OBJECT
public:
    TeamDetailViewModel(Team team, UserProvider &users, TeamProvider &teams, QObject *parent = nullptr);

    // Fetches the team afresh; on failure the page keeps the team it was opened with.
    QCoro::Task<> init();

    const Team &team() const { return _team; }
    void setTeam(Team team);
    bool isLoading() const { return m_isLoading; }
    // Whether the signed-in user manages the team: only then are its controls shown.
    bool isManager() const;

    // The applications the team reaches through its developer accounts, each
    // naming its account.
    const QList<Application> &accountApplications() const { return m_accountApplications; }
    // Those, then the directly linked ones; an application reachable both ways is
    // listed once, in its account-derived form.
    QList<Application> applications() const;

    // What the two tables show.
    ValueNotifier<QList<Application>> applicationsNotifier;
    ValueNotifier<QList<DeveloperAccount>> accountsNotifier;

    // `onDeleted` runs once the team is gone (it leaves the page).
    QCoro::Task<bool> onDeleteTeamSubmit(std::function<void()> onDeleted);
    QCoro::Task<bool> onRemoveMemberSubmit(QString username);
    // The saved lists of the manage dialogs.
    void updateApplications(QList<Application> applications);
    void updateAccounts(QList<DeveloperAccount> accounts);

signals:
    void changed();

private:
    void refreshApplicationsFromDeveloperAccountsAndNotify();

    Team _team;
    UserProvider &m_users;
    TeamProvider &m_teams;
    QList<Application> m_accountApplications;
    bool m_isLoading = true;
};
