/*
 * Supplies the application parts of `TeamManageViewModel`. Unlike accounts, an application can be
 * shared in two ways, directly or through its account, so what the rows show as shared is wider
 * than what a save stores.
 */
#pragma once

#include "apple_development/applications_provider.h"
#include "team/team_services.h"
#include "team/view_models/team_manage_view_model.h"

// How a team shares applications: the signed-in user's applications of the
// accounts they manage; those the team reaches through a shared account are locked.
struct ApplicationSharing {
    using Record = Application;
    using Provider = ApplicationsProvider;

    static const std::optional<QList<Application>> &listOf(const ApplicationsProvider &provider)
    {
        return provider.applications();
    }
    static bool isManagedBy(const Application &application, const QString &username);
    // Includes applications reached through accounts, so their locked rows appear checked.
    static QList<Application> initiallyShared(const TeamDetailViewModel &detail) { return detail.applications(); }
    static std::optional<QString> lockMessage(const Application &application, const TeamDetailViewModel &detail);
    static QCoro::Task<APIResponse<QList<Team>>> link(Application application, Team team, bool linked);
    // Direct links only, since `apply` stores the saved list as the team's own. If a1 comes
    // through an account and a2 is linked directly, the rows show both as shared but this gives
    // a2.
    static QList<Application> sharedBy(const Team &team) { return team.applications; }
    static void apply(TeamDetailViewModel &detail, QList<Application> applications);
    static QString failureLine() { return QStringLiteral("Applications list update failed "); }
    static QString successText();
};

// The manage-applications dialog.
class TeamManageApplicationsViewModel : public TeamManageViewModel<ApplicationSharing> {
public:
    using TeamManageViewModel::TeamManageViewModel;

    const QList<Application> &selectedApplications() const { return selected(); }
    QCoro::Task<bool> onSaveApplicationListSubmit() { return save(); }
};
