/*
 * Holds one team and derives from it what the detail page shows. Answers of the service and the
 * lists saved by the manage dialogs replace parts of `_team`; the applications reached through
 * accounts are then rebuilt and the table notifiers set. Every request may outlast the page, so
 * the coroutines test a `QPointer` to this object before touching members again.
 */
#include "team/view_models/team_detail_view_model.h"

#include "commons/dev_log.h"
#include "commons/platform/toast_presenter.h"
#include "commons/utils/unique.h"
#include "team/team_provider.h"
#include "team/team_services.h"
#include "user/user_provider.h"

#include <QPointer>

TeamDetailViewModel::TeamDetailViewModel(Team team, UserProvider &users, TeamProvider &teams, QObject *parent)
    : QObject(parent)
    , _team(std::move(team))
    , m_users(users)
    , m_teams(teams)
{
}

QCoro::Task<> TeamDetailViewModel::init()
{
    QPointer self(this);
    const auto response = co_await TeamServices::getTeam(_team.key);
    if (!self)
        co_return;
    // On failure `_team` stays as given, and the steps below still run, so the tables are filled
    // and loading ends either way.
    if (!response.error)
        _team = *response.data;
    // Both tables show the team as fetched, so that they agree with each other.
    accountsNotifier.setValue(_team.appleDeveloperAccounts);
    refreshApplicationsFromDeveloperAccountsAndNotify();
    m_isLoading = false;
    emit changed();
}

void TeamDetailViewModel::setTeam(Team team)
{
    _team = std::move(team);
    emit changed();
}

bool TeamDetailViewModel::isManager() const
{
    const auto &user = m_users.connectedUser();
    // Without a signed-in user the team is asked about no username at all, rather than an empty
    // one.
    return _team.isManager(user ? std::optional(user->username) : std::nullopt);
}

QList<Application> TeamDetailViewModel::applications() const
{
    // Account-derived entries go first, as those carry their account. With a1 and a2 from accounts
    // and a2 and a3 linked directly, the result is a1, a2, a3.
    QList<Application> all = m_accountApplications + _team.applications;
    return unique(all, [](const Application &application) { return application.key; });
}

void TeamDetailViewModel::refreshApplicationsFromDeveloperAccountsAndNotify()
{
    // Rebuilt from nothing each time; appending to the old list would keep applications of
    // accounts no longer shared.
    m_accountApplications.clear();
    for (const DeveloperAccount &account : std::as_const(_team.appleDeveloperAccounts)) {
        // One shared copy serves all applications of the account and stays valid when `_team` is
        // replaced. `ApplicationSharing::lockMessage` dereferences `account` and relies on its
        // being set here for each entry.
        const auto shared = std::make_shared<const DeveloperAccount>(account);
        for (Application application : account.applications) {
            application.account = shared;
            m_accountApplications.append(application);
        }
    }
    applicationsNotifier.setValue(applications());
}

QCoro::Task<bool> TeamDetailViewModel::onDeleteTeamSubmit(std::function<void()> onDeleted)
{
    QPointer self(this);
    // Copied before the wait: the name and key are needed afterwards, when the page may be gone.
    const Team team = _team;
    TeamProvider &teams = m_teams; // outlives the page
    const auto response = co_await TeamServices::deleteTeam(team);
    if (response.error) {
        devLog(QStringLiteral("Team delete failed ") + response.detail);
        showErrorToast(response.detail);
        co_return false;
    }
    showSuccessToast(QStringLiteral("Team ") + team.name + QStringLiteral(" delete"));
    // Done even if the page has closed, because the list is shared and must lose the deleted team.
    teams.removeTeam(team);
    // The callback belongs to the page, so it runs only while this object exists.
    if (self)
        onDeleted();
    co_return true;
}

QCoro::Task<bool> TeamDetailViewModel::onRemoveMemberSubmit(QString username)
{
    QPointer self(this);
    const auto response = co_await TeamServices::removeMemberToTeam(_team, username);
    if (response.error) {
        devLog(QStringLiteral("Team remove member failed ") + response.detail);
        showErrorToast(response.detail);
        if (self)
            emit changed();
        co_return false;
    }
    showSuccessToast(QStringLiteral("Member ") + username.trimmed() + QStringLiteral(" removed"));
    if (self)
        setTeam(*response.data);
    co_return true;
}

void TeamDetailViewModel::updateApplications(QList<Application> applications)
{
    _team.applications = std::move(applications);
    // The combined list depends on the direct links as well, so it is published again; the
    // accounts are unchanged.
    refreshApplicationsFromDeveloperAccountsAndNotify();
}

void TeamDetailViewModel::updateAccounts(QList<DeveloperAccount> accounts)
{
    _team.appleDeveloperAccounts = std::move(accounts);
    // A changed account list changes which applications are reached, so both tables are updated.
    refreshApplicationsFromDeveloperAccountsAndNotify();
    accountsNotifier.setValue(_team.appleDeveloperAccounts);
}
