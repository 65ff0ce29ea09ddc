#include "apple_development/view_models/applications_list_view_model.h"

#include "apple_development/applications_provider.h"
#include "commons/locator.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/url_launcher.h"
#include "commons/settings.h"
#include "l10n/l10n.h"

#include <QPointer>

ApplicationsListViewModel::ApplicationsListViewModel(ApplicationsProvider &applicationsProvider, QObject *parent)
    : QObject(parent)
    , m_applicationsProvider(applicationsProvider)
{
}

QCoro::Task<> ApplicationsListViewModel::deleteApplication(Application application)
{
    QPointer self(this);
    const L10n &l10n = locator().get<L10n>();
    const auto confirmed = co_await defaultModalFunction(
        l10n.applicationsListDeleteModalCancel(), l10n.applicationsListDeleteModalConfirm(),
        l10n.applicationsListDeleteModalContent(application.name, application.key),
        l10n.applicationsListDeleteModalTitle());
    if (self && confirmed == true)
        co_await m_applicationsProvider.deleteApplication(application.key);
}

void ApplicationsListViewModel::contactUs()
{
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(settings().contactEmail);
    launchUrl(mail);
}
