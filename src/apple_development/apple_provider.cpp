/*
 * Loads and deletes developer accounts through the list handling of ListProvider, supplying the
 * service call and the failure text for each. A user change triggers a fetch only while the user
 * is connected.
 */
#include "apple_development/apple_provider.h"

#include "apple_development/apple_services.h"
#include "commons/detached.h"
#include "user/user_provider.h"

AppleProvider::AppleProvider(QObject *parent)
    : ListProvider(parent)
{
}

void AppleProvider::updateProviders(const UserProvider &users)
{
    if (users.isConnected())
        startDetached(fetchDeveloperAccounts(), this);
}

QCoro::Task<APIResponse<QList<DeveloperAccount>>> AppleProvider::fetchDeveloperAccounts()
{
    return fetchList(&AppleServices::getDeveloperAccountList, QStringLiteral("Developer Account list not retrieved "));
}

QCoro::Task<APIResponse<bool>> AppleProvider::deleteDeveloperAccount(QString key)
{
    // The lambda holds its own copy of the key, since this function returns the task and its
    // parameter is gone when the task resumes later.
    return deleteFromList(
        key, [key] { return AppleServices::developerAccountDelete(key); },
        QStringLiteral("Failed to delete developer account retrieved "));
}
