#pragma once

#include <QUrl>

// Opens web pages and mail messages in the system's programs; registered in the locator.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the system cannot open the address.
    virtual bool open(const QUrl &url) = 0;
};

// Opens `url` when the system can; nothing happens otherwise.
void launchUrl(const QUrl &url);
// A page of the documentation site, given by path.
QUrl documentationUrl(const QString &path);
