#include "service_client.h"

#include "commons/http/network_access.h"
#include "project_changes.h"

#include <QJsonDocument>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

QJsonObject ServiceAnswer::object() const
{
    return QJsonDocument::fromJson(body).object();
}

QJsonArray ServiceAnswer::array() const
{
    return QJsonDocument::fromJson(body).array();
}

ServiceAnswer sendToService(const QString &url, const QByteArray &verb, const QByteArray &authorization,
                            const QByteArray &body, const QByteArray &contentType)
{
    QNetworkRequest request{QUrl(url)};
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const std::unique_ptr<QNetworkReply> reply(networkAccess().sendCustomRequest(request, verb, body));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 15000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

QByteArray signedInAs(const QString &address, const QString &email, const QString &password)
{
    const QJsonObject credentials{{"email", email}, {"password", password}};
    const QString token =
        sendToService(address + "/api-token-auth/", "POST", {}, QJsonDocument(credentials).toJson(), "application/json")
            .object()
            .value(u"token")
            .toString();
    return token.isEmpty() ? QByteArray() : "JWT " + token.toLatin1();
}

BuildStart configurationBuildStart()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(".app.zip");
    QFile archive(path);
    if (!writeZip(path, {{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"}}) || !archive.open(QIODevice::ReadOnly))
        return {};
    const QByteArray boundary = "buildStartBoundary";
    QByteArray body;
    const QList<QPair<QByteArray, QByteArray>> fields{
        {"build_type", "configuration"}, {"mode", "release"}, {"flutter_version", "3.24.5"}};
    for (const auto &[name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"source\"; filename=\".app.zip\"\r\n"
              "Content-Type: application/zip\r\n\r\n"
            + archive.readAll() + "\r\n--" + boundary + "--\r\n";
    return {body, "multipart/form-data; boundary=" + boundary};
}
