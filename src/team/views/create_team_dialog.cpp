/*
 * Joins the create form to its view model and asks for the name in a confirmation dialog. Typed
 * text flows from the form into `name`; each `changed` brings the messages back. Confirming runs
 * `onCreateTeamSubmit`.
 */
#include "team/views/create_team_dialog.h"

#include "l10n/l10n.h"
#include "team/view_models/team_create_view_model.h"
#include "team/views/dialog_view_model.h"
#include "team/views/name_form.h"

namespace {

QWidget *createTeamForm(TeamCreateViewModel &viewModel)
{
    auto *form = new NameForm(locator().get<L10n>().teamListCreateFormNamePlaceholder(), "teamNameInput");
    QObject::connect(form, &NameForm::textChanged, &viewModel,
                     [&viewModel](const QString &text) { viewModel.name = text; });
    // The form is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(&viewModel, &TeamCreateViewModel::changed, form, [form, &viewModel] {
        form->showMessages(viewModel.nameValidation(), viewModel.errors() ? viewModel.errors()->name : std::nullopt);
    });
    return form;
}

} // namespace

QCoro::Task<> openCreateTeamDialog(TeamProvider &teamProvider)
{
    const L10n &l10n = locator().get<L10n>();
    ConfirmationRequest request{
        l10n.teamListCreateModalCancel(), l10n.teamListCreateModalConfirm(), {}, l10n.teamListCreateModalTitle()};
    // `askWithViewModel` takes over the new view model: the dialog's content becomes its parent,
    // or it is deleted if no content was built.
    co_await askWithViewModel<TeamCreateViewModel>(
        std::move(request), new TeamCreateViewModel(teamProvider), &createTeamForm,
        [](TeamCreateViewModel &viewModel) { return viewModel.onCreateTeamSubmit(); });
}
