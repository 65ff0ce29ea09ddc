/*
 * Checks the typed username locally, asks the service to add it to the team and passes the
 * answered team to the detail view model. Dialog and page may each be gone when the answer
 * arrives, so both are held by `QPointer` and tested after the wait.
 */
#include "team/view_models/team_add_member_view_model.h"

#include "commons/dev_log.h"
#include "commons/locator.h"
#include "commons/platform/toast_presenter.h"
#include "commons/validation.h"
#include "l10n/l10n.h"
#include "team/team_services.h"
#include "team/view_models/team_detail_view_model.h"

TeamAddMemberViewModel::TeamAddMemberViewModel(TeamDetailViewModel &detail, QObject *parent)
    : QObject(parent)
    , m_detail(&detail)
{
}

QCoro::Task<bool> TeamAddMemberViewModel::onAddMemberSubmit()
{
    m_usernameValidation = validateInput(
        username, {true, locator().get<L10n>().teamDetailAddMemberFormNameValidator(), InputKind::text, {}});
    // Emitted when the check passes too, so that the message of an earlier attempt disappears.
    emit changed();
    if (m_usernameValidation || !m_detail)
        co_return false;
    QPointer self(this);
    QPointer detail = m_detail; // the page may outlive this dialog
    m_errors.reset();
    // A copy, because the field can change, or go with the dialog, while the request runs.
    const QString typed = username;
    const auto response = co_await TeamServices::addMemberToTeam(detail->team(), typed);
    if (response.error) {
        devLog(QStringLiteral("Team add member failed ") + response.detail);
        const auto errors = TeamAddMemberErrors::fromJson(response.errors);
        // Text meant for the input is shown there; a failure without it would otherwise go unseen,
        // hence the toast.
        if (!errors.text)
            showErrorToast(response.detail);
        if (self) {
            m_errors = errors;
            emit changed();
        }
        co_return false;
    }
    showSuccessToast(QStringLiteral("Member ") + typed.trimmed() + QStringLiteral(" added"));
    if (detail)
        detail->setTeam(*response.data);
    co_return true;
}
