/*
 * Runs the dialogs that delete a team, add or remove a member, and choose the shared applications
 * and accounts. The two confirmations submit from a callback that holds the page's view model
 * weakly. The other three give askWithViewModel a new view model, a function that builds the
 * content from it and one that submits it. Each dialog is a coroutine that ends with its modal.
 */
#include "team/views/team_detail_dialogs.h"

#include "commons/navigation.h"
#include "l10n/l10n.h"
#include "team/view_models/team_add_member_view_model.h"
#include "team/view_models/team_manage_accounts_view_model.h"
#include "team/view_models/team_manage_applications_view_model.h"
#include "team/views/dialog_view_model.h"
#include "team/views/manage_list_view.h"
#include "team/views/name_form.h"

namespace {

// Binds form and view model both ways: typed text is written to `username`, and each `changed`
// brings the validation and service messages back. Each connection names its receiver as context,
// so it ends with whichever side is destroyed first and the captured references are not used
// afterwards.
QWidget *addMemberForm(TeamAddMemberViewModel &viewModel)
{
    auto *form = new NameForm(locator().get<L10n>().teamDetailAddMemberFormNamePlaceholder(), "usernameInput");
    QObject::connect(form, &NameForm::textChanged, &viewModel,
                     [&viewModel](const QString &text) { viewModel.username = text; });
    QObject::connect(&viewModel, &TeamAddMemberViewModel::changed, form, [form, &viewModel] {
        form->showMessages(viewModel.usernameValidation(),
                           viewModel.errors() ? viewModel.errors()->text : std::nullopt);
    });
    return form;
}

} // namespace

QCoro::Task<> askDeleteTeam(TeamDetailViewModel &detail)
{
    const L10n &l10n = locator().get<L10n>();
    DefaultModalOptions options;
    // The page can close while the modal is open. The QPointer is null by then, and the callback
    // answers false instead of calling a destroyed view model.
    options.onConfirmPressed = [page = QPointer(&detail)]() -> QCoro::Task<bool> {
        if (!page)
            co_return false;
        // Leaving the page is passed in as a callback, so onDeleteTeamSubmit decides whether and
        // when the pop happens.
        co_return co_await page->onDeleteTeamSubmit([] { locator().get<Navigation>().pop(); });
    };
    // The team's name is read before the wait begins; `detail` is not used after it, since the
    // page may be gone by then.
    co_await defaultModalFunction(l10n.teamDetailDeleteModalCancel(), l10n.teamDetailDeleteModalConfirm(),
                                  l10n.teamDetailDeleteModalContent(detail.team().name),
                                  l10n.teamDetailDeleteModalTitle(), std::move(options));
}

// The username is taken by value because the coroutine goes on after the caller's own string may
// have ended.
QCoro::Task<> askRemoveMember(TeamDetailViewModel &detail, QString username)
{
    const L10n &l10n = locator().get<L10n>();
    DefaultModalOptions options;
    options.onConfirmPressed = [page = QPointer(&detail), username]() -> QCoro::Task<bool> {
        if (!page)
            co_return false;
        co_return co_await page->onRemoveMemberSubmit(username);
    };
    co_await defaultModalFunction(l10n.appleListDeleteModalCancel(), l10n.appleListDeleteModalConfirm(),
                                  l10n.teamDetailDeleteMemberModalContent(username),
                                  QStringLiteral("Remove ") + username, std::move(options));
}

QCoro::Task<> openAddMemberDialog(TeamDetailViewModel &detail)
{
    const L10n &l10n = locator().get<L10n>();
    // The third text stays empty here, as the content is the form built by addMemberForm.
    co_await askWithViewModel<TeamAddMemberViewModel>(
        {l10n.teamDetailAddMemberModalCancel(),
         l10n.teamDetailAddMemberModalConfirm(),
         {},
         l10n.teamDetailAddMemberModalTitle()},
        new TeamAddMemberViewModel(detail), &addMemberForm,
        [](TeamAddMemberViewModel &viewModel) { return viewModel.onAddMemberSubmit(); });
}

QCoro::Task<> openManageApplicationsDialog(TeamDetailViewModel &detail, ApplicationsProvider &applications,
                                           UserProvider &users)
{
    const L10n &l10n = locator().get<L10n>();
    // The content builder captures this string by value, so it does not depend on `l10n` or on
    // this frame.
    const QString empty = l10n.teamDetailUpdateApplicationsListModalNoItems();
    co_await askWithViewModel<TeamManageApplicationsViewModel>(
        {l10n.teamDetailUpdateApplicationsListModalCancel(),
         l10n.teamDetailUpdateApplicationsListModalConfirm(),
         {},
         l10n.teamDetailUpdateApplicationsListModalTitle()},
        new TeamManageApplicationsViewModel(applications, users, detail),
        [empty](TeamManageApplicationsViewModel &viewModel) { return new ManageListView(viewModel, empty); },
        [](TeamManageApplicationsViewModel &viewModel) { return viewModel.onSaveApplicationListSubmit(); });
}

// Takes the same course as the applications dialog, with the accounts view model and its own
// submit method.
QCoro::Task<> openManageAccountsDialog(TeamDetailViewModel &detail, AppleProvider &accounts, UserProvider &users)
{
    const L10n &l10n = locator().get<L10n>();
    const QString empty = l10n.teamDetailUpdateAccountsListModalNoItems();
    co_await askWithViewModel<TeamManageAccountsViewModel>(
        {l10n.teamDetailUpdateAccountsListModalCancel(),
         l10n.teamDetailUpdateAccountsListModalConfirm(),
         {},
         l10n.teamDetailUpdateAccountsListModalTitle()},
        new TeamManageAccountsViewModel(accounts, users, detail),
        [empty](TeamManageAccountsViewModel &viewModel) { return new ManageListView(viewModel, empty); },
        [](TeamManageAccountsViewModel &viewModel) { return viewModel.onSaveAccountsListSubmit(); });
}
