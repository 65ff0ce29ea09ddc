/*
 * Validates the typed name, creates the team through the service, adds the answered team to the
 * shared list and opens its detail page. The dialog can close during the request, so what is
 * needed afterwards is copied to locals first, and members are touched only after `self` is
 * tested.
 */
#include "team/view_models/team_create_view_model.h"

#include "commons/dev_log.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/toast_presenter.h"
#include "commons/validation.h"
#include "l10n/l10n.h"
#include "team/team_detail_route_args.h"
#include "team/team_provider.h"
#include "team/team_services.h"

#include <QPointer>

TeamCreateViewModel::TeamCreateViewModel(TeamProvider &teamProvider, QObject *parent)
    : QObject(parent)
    , m_teamProvider(teamProvider)
{
}

QCoro::Task<bool> TeamCreateViewModel::onCreateTeamSubmit()
{
    m_nameValidation =
        validateInput(name, {true, locator().get<L10n>().teamListCreateFormNameValidator(), InputKind::text, {}});
    emit changed();
    if (m_nameValidation)
        co_return false;
    QPointer self(this);
    m_errors.reset();
    // Taken before the wait, since the member reference cannot be read once this object is gone.
    TeamProvider &teams = m_teamProvider; // outlives the dialog
    const QString typed = name;
    const auto response = co_await TeamServices::createTeam(typed);
    if (response.error) {
        devLog(response.detail);
        const auto errors = TeamCreateErrors::fromJson(response.errors);
        // A failure that says nothing about the name has no place in the form, so it is told in a
        // toast.
        if (!errors.name)
            showErrorToast(response.detail);
        if (self) {
            m_errors = errors;
            emit changed();
        }
        co_return false;
    }
    if (teams.teams()) {
        teams.addTeam(*response.data);
        showSuccessToast(QStringLiteral("New team ") + typed.trimmed() + QStringLiteral(" created"));
    }
    // The team exists by now and stays in the list; false here only means that no page was opened.
    if (!self)
        co_return false; // closed meanwhile: the user has left, so nothing opens
    locator().get<Navigation>().push(Navigation::Route::TeamDetailRoute,
                                     QVariant::fromValue(TeamDetailRouteArgs{*response.data}));
    co_return true;
}
