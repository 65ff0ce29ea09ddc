// Personal API keys: listed by their first eight characters, shown in full once, and
// managed only from a signed-in session.

#include "http_util.h"
#include "service.h"

#include <QJsonArray>

void registerApiKeyRoutes(Service &service)
{
    httplib::Server &server = service.server;
    server.Get("/api/v1/apikeys/", [&](const auto &request, auto &response) {
        const auto username = service.authenticateSession(request, response);
        if (!username)
            return;
        const auto lock = service.store.lock();
        QJsonArray prefixes;
        for (const QJsonObject &apiKey : service.store.apiKeys) {
            if (apiKey.value(u"owner").toString() == *username)
                prefixes.append(apiKey.value(u"prefix"));
        }
        Http::json(response, 200, prefixes);
    });
    server.Post("/api/v1/apikeys/new", [&](const auto &request, auto &response) {
        const auto username = service.authenticateSession(request, response);
        if (!username)
            return;
        const auto lock = service.store.lock();
        QString key;
        do
            key = QString::fromLatin1(Store::randomBytes(20).toHex());
        while (service.store.apiKeys.contains(ApiKeys::prefixOf(key)));
        // Only a hash is kept: the full key is in this answer and nowhere else.
        service.store.apiKeys.insert(ApiKeys::prefixOf(key), ApiKeys::record(key, *username));
        service.store.save();
        Http::json(response, 201, QJsonObject{{"key", key}});
    });
    server.Delete(R"(/api/v1/apikeys/([0-9a-f]+))", [&](const auto &request, auto &response) {
        const auto username = service.authenticateSession(request, response);
        if (!username)
            return;
        const auto lock = service.store.lock();
        const QString prefix = Http::pathParameter(request, 1);
        if (service.store.apiKeys.value(prefix).value(u"owner").toString() != *username)
            return Http::notFound(response);
        service.store.apiKeys.remove(prefix);
        service.store.save();
        response.status = 204;
    });
}
