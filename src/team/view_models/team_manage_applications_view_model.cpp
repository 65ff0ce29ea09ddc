/*
 * Decides which applications a manager may share and which rows are locked, and sends the link
 * changes of a save. The lock depends on the account-derived list the detail view model keeps.
 */
#include "team/view_models/team_manage_applications_view_model.h"

#include "commons/locator.h"
#include "l10n/l10n.h"

bool ApplicationSharing::isManagedBy(const Application &application, const QString &username)
{
    // An application without an account has no known manager, so it gets no row.
    return application.account && application.account->manager == username;
}

std::optional<QString> ApplicationSharing::lockMessage(const Application &application,
                                                       const TeamDetailViewModel &detail)
{
    for (const Application &reached : detail.accountApplications()) {
        // Compared by key, as the two lists hold separate copies. `account` can be dereferenced
        // because the detail view model sets it on every entry of this list.
        if (reached.key == application.key)
            return locator().get<L10n>().teamDetailUpdateApplicationsCheckboxLockedMessage(reached.account->toString());
    }
    return std::nullopt;
}

QCoro::Task<APIResponse<QList<Team>>> ApplicationSharing::link(Application application, Team team, bool linked)
{
    return linked ? TeamServices::linkApplication(application, team)
                  : TeamServices::unlinkApplication(application, team);
}

void ApplicationSharing::apply(TeamDetailViewModel &detail, QList<Application> applications)
{
    detail.updateApplications(std::move(applications));
}

QString ApplicationSharing::successText()
{
    return locator().get<L10n>().teamDetailUpdateApplicationsListModalSuccess();
}
