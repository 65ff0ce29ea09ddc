/*
 * Supplies the developer-account parts that `TeamManageViewModel` needs to build its rows and save
 * them. `listOf`, `isManagedBy`, `initiallyShared` and `lockMessage` shape the check list; `link`,
 * `sharedBy` and `apply` carry a save from the request to the detail page.
 */
#pragma once

#include "apple_development/apple_provider.h"
#include "team/team_services.h"
#include "team/view_models/team_manage_view_model.h"

// How a team shares developer accounts: those the signed-in user manages; none is locked.
struct AccountSharing {
    using Record = DeveloperAccount;
    using Provider = AppleProvider;

    static const std::optional<QList<DeveloperAccount>> &listOf(const AppleProvider &provider)
    {
        // While this is empty the dialog stays in loading and waits for the provider's `changed`.
        return provider.developerAccounts();
    }
    static bool isManagedBy(const DeveloperAccount &account, const QString &username)
    {
        return account.manager == username;
    }
    static QList<DeveloperAccount> initiallyShared(const TeamDetailViewModel &detail)
    {
        return detail.team().appleDeveloperAccounts;
    }
    static std::optional<QString> lockMessage(const DeveloperAccount &, const TeamDetailViewModel &)
    {
        return std::nullopt;
    }
    static QCoro::Task<APIResponse<QList<Team>>> link(DeveloperAccount account, Team team, bool linked);
    // Read from the team before a save, and again from the team answered after each successful
    // link.
    static QList<DeveloperAccount> sharedBy(const Team &team) { return team.appleDeveloperAccounts; }
    static void apply(TeamDetailViewModel &detail, QList<DeveloperAccount> accounts);
    static QString failureLine() { return QStringLiteral("Accounts list update failed "); }
    static QString successText();
};

// The manage-developer-accounts dialog.
class TeamManageAccountsViewModel : public TeamManageViewModel<AccountSharing> {
public:
    using TeamManageViewModel::TeamManageViewModel;

    // The accounts shared when the rows were built; checking a box does not change it.
    const QList<DeveloperAccount> &selectedAccounts() const { return selected(); }
    QCoro::Task<bool> onSaveAccountsListSubmit() { return save(); }
};
