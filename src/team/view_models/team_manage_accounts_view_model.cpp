/*
 * Carries out the developer-account steps of a save: `link` for a changed row, then `apply` and
 * `successText` once no row has failed.
 */
#include "team/view_models/team_manage_accounts_view_model.h"

#include "commons/locator.h"
#include "l10n/l10n.h"

QCoro::Task<APIResponse<QList<Team>>> AccountSharing::link(DeveloperAccount account, Team team, bool linked)
{
    // `linked` is the state wanted, not the present one.
    return linked ? TeamServices::linkDeveloperAccount(account, team)
                  : TeamServices::unlinkDeveloperAccount(account, team);
}

void AccountSharing::apply(TeamDetailViewModel &detail, QList<DeveloperAccount> accounts)
{
    detail.updateAccounts(std::move(accounts));
}

QString AccountSharing::successText()
{
    return locator().get<L10n>().teamDetailUpdateAccountsListModalSuccess();
}
