#pragma once

#include <QJsonDocument>
#include <QString>

// Requests to a service that go around the client's own request layer, waited on
// in the test's event loop: what the service itself says, behind a proxy or to a
// client running in another process.
namespace ServiceProbe {

// A token for the demo user; empty when the service gave none.
QString demoToken(const QString &address);
// The decoded answer of an authenticated GET of `path` (which starts with "/").
QJsonDocument get(const QString &address, const QString &path, const QString &token);
// The status code of build `key`.
QString statusCode(const QString &address, const QString &token, const QString &key);

} // namespace ServiceProbe
