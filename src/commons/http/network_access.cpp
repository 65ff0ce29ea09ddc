#include "commons/http/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

QNetworkAccessManager &networkAccess()
{
    // Parented to the application so it goes before the event loop does.
    static QNetworkAccessManager *manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}
