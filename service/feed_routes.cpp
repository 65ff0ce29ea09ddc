// The update feed of the desktop client: an appcast whose items come from
// `appcast-items.xml` in the data folder (no items when it is absent).

#include "service.h"

#include <QFile>

void registerFeedRoutes(Service &service)
{
    service.server.Get("/tarnix-desktop/tarnix-desktop-appcast/", [&](const auto &, auto &response) {
        QFile items(service.store.dataFolder().filePath(QStringLiteral("appcast-items.xml")));
        const QByteArray published = items.open(QIODevice::ReadOnly) ? items.readAll() : QByteArray();
        const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel>
<title>tarnix-desktop</title>
)" + published + "</channel>\n</rss>\n";
        response.set_content(feed.toStdString(), "application/xml; charset=utf-8");
    });
}
