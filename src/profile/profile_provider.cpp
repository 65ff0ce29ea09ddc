/*
 * Loads the API key texts and edits the loaded list, leaving storage to ListProvider.
 */
#include "profile/profile_provider.h"

#include "commons/detached.h"
#include "profile/profile_services.h"
#include "user/user_provider.h"

ProfileProvider::ProfileProvider(QObject *parent)
    : ListProvider(parent)
{
}

void ProfileProvider::updateProviders(const UserProvider &users)
{
    // Without a connected user nothing is fetched, and the list is left as it is here.
    if (users.isConnected())
        startDetached(fetchApiKeys(), this);
}

QCoro::Task<APIResponse<QList<QString>>> ProfileProvider::fetchApiKeys()
{
    return fetchList(&ProfileServices::fetchApiKeys, QStringLiteral("ApiKeys list not retrieved "));
}

void ProfileProvider::addApiKey(const QString &keyText)
{
    editList([&](QList<QString> &keys) { keys.append(keyText); });
}

void ProfileProvider::removeApiKey(const QString &keyText)
{
    // A text that is not in the list changes nothing.
    editList([&](QList<QString> &keys) { keys.removeOne(keyText); });
}
