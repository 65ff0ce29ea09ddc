/*
 * Parses addresses with QUrl and decides on its parts, not on text prefixes.
 */
#include "commons/utils/web_address.h"

#include <QUrl>

bool isWebAddress(const QString &address, bool httpAllowed)
{
    const QUrl url(address, QUrl::StrictMode);
    const bool webScheme = url.scheme() == u"https" || (httpAllowed && url.scheme() == u"http");
    // The host check refuses texts that have a web scheme but name no server.
    return url.isValid() && webScheme && !url.host().isEmpty();
}

bool isOpenableAddress(const QString &address, Environment environment)
{
    return isWebAddress(address, environment == Environment::local);
}

QString loggableAddress(const QString &address)
{
    // Removes the parts that can carry secrets.
    return QUrl(address).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}
