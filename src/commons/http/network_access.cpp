#include "commons/http/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

QNetworkAccessManager &networkAccess()
{
    // Parented to the application so it goes before the event loop does.
    static QNetworkAccessManager *manager = [] {
        auto *created = new QNetworkAccessManager(QCoreApplication::instance());
        created->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        created->setTransferTimeout(inactivityLimitMilliseconds);
        return created;
    }();
    return *manager;
}

namespace {

int currentOverallLimit = overallLimitMilliseconds;

} // namespace

int overallLimit()
{
    return currentOverallLimit;
}

void setOverallLimit(int milliseconds)
{
    currentOverallLimit = milliseconds;
}
