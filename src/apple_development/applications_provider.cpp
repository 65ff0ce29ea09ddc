#include "apple_development/applications_provider.h"

#include "apple_development/apple_provider.h"
#include "apple_development/application_services.h"
#include "commons/detached.h"
#include "user/user_provider.h"

ApplicationsProvider::ApplicationsProvider(QObject *parent)
    : ListProvider(parent)
{
}

void ApplicationsProvider::updateProviders(const UserProvider &users, const AppleProvider &developerAccounts)
{
    if (!developerAccounts.developerAccounts())
        setLoading(true);
    else if (users.isConnected())
        startDetached(fetchApplications(), this);
}

QCoro::Task<APIResponse<QList<Application>>> ApplicationsProvider::fetchApplications()
{
    return fetchList(&ApplicationServices::getApplicationList, QStringLiteral("Application list not retrieved "));
}

QCoro::Task<APIResponse<bool>> ApplicationsProvider::deleteApplication(QString key)
{
    // The service's text alone goes to the log.
    return deleteFromList(
        key, [key] { return ApplicationServices::applicationDelete(key); }, QString());
}
