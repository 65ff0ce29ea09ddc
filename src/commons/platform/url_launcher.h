#pragma once

#include <QUrl>

// Opens web pages and mail messages in the system's programs; registered in the locator.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the system cannot open the address.
    virtual bool open(const QUrl &url) = 0;
};

// Opens `url` when the system can; nothing happens otherwise. For the client's own
// addresses (documentation, contact, the rail's links).
void launchUrl(const QUrl &url);
// Opens an address that came from outside the client (the service, the update feed)
// when isOpenableAddress() allows it and the system can; otherwise writes "Could not
// launch " and the address as the log may show it.
void launchOutsideAddress(const QString &address);
// A page of the documentation site, given by path.
QUrl documentationUrl(const QString &path);
