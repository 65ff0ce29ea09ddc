/*
 * Keeps the one manager and the adjustable overall limit in file-level variables behind free
 * functions.
 */
#include "commons/http/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace {

QNetworkAccessManager *manager = nullptr;
int currentOverallLimit = overallLimitMilliseconds;

} // namespace

QNetworkAccessManager &networkAccess()
{
    // The first call belongs after the application object exists; before that the manager would
    // get no parent to delete it.
    if (!manager) {
        // Parented to the application so it goes before the event loop does.
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setTransferTimeout(inactivityLimitMilliseconds);
    }
    return *manager;
}

void closeNetworkConnections()
{
    // Closing must not create a manager just to clear it.
    if (manager)
        manager->clearConnectionCache();
}

int overallLimit()
{
    return currentOverallLimit;
}

void setOverallLimit(int milliseconds)
{
    currentOverallLimit = milliseconds;
}
