/*
 * Asks a service directly over HTTP and decodes its JSON answers. Each request uses its own
 * network manager and passes through answerOf(), which keeps the event loop running while it
 * waits; statusCode() builds on get().
 */
#include "service_probe.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>

namespace {

// Takes ownership of the reply and deletes it before the caller's manager goes, which would
// otherwise delete it as its child. After 10 seconds, or when the answer is not JSON, the document
// is null, and strings looked up in it come out empty.
QJsonDocument answerOf(QNetworkReply *started)
{
    const std::unique_ptr<QNetworkReply> reply(started);
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
        return {};
    return QJsonDocument::fromJson(reply->readAll());
}

} // namespace

namespace ServiceProbe {

QString demoToken(const QString &address)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(address + "/api-token-auth/"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QByteArray body = R"({"email": "demo@tarnix.local", "password": "tarnix-demo"})";
    return answerOf(network.post(request, body)).object().value("token").toString();
}

QJsonDocument get(const QString &address, const QString &path, const QString &token)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(address + path));
    request.setRawHeader("Authorization", "JWT " + token.toUtf8());
    return answerOf(network.get(request));
}

QString statusCode(const QString &address, const QString &token, const QString &key)
{
    return get(address, "/api/v1/builds/" + key + "/", token).object().value("status_code").toString();
}

} // namespace ServiceProbe
