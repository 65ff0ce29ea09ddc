#include "cli/json_records.h"

#include "apple_development/developer_account.h"
#include "builds/build.h"
#include "cli/console.h"
#include "team/team.h"

#include <QJsonDocument>

namespace {

template<typename T>
void insertPresent(QJsonObject &object, const char *name, const std::optional<T> &value)
{
    if (value)
        object.insert(QLatin1String(name), *value);
}

} // namespace

QJsonObject buildJson(const Build &build)
{
    QJsonObject object{{"build_type", build.buildType}};
    insertPresent(object, "key", build.key);
    insertPresent(object, "name", build.name);
    insertPresent(object, "application", build.application);
    insertPresent(object, "creator", build.creator);
    insertPresent(object, "flutter_version", build.flutterVersion);
    insertPresent(object, "min_sdk", build.minSdk);
    insertPresent(object, "app_version", build.appVersion);
    insertPresent(object, "build_number", build.buildNumber);
    insertPresent(object, "mode", build.mode);
    insertPresent(object, "target", build.target);
    insertPresent(object, "flavor", build.flavor);
    insertPresent(object, "status", build.statusCode);
    insertPresent(object, "status_label", build.status);
    insertPresent(object, "certificate", build.certificate);
    insertPresent(object, "profile", build.profile);
    insertPresent(object, "remote_desktop_status", build.remoteDesktopStatus);
    if (build.finishTime)
        object.insert(QStringLiteral("finish_time"), build.finishTime->toString(Qt::ISODate));
    return object;
}

QJsonObject teamJson(const Team &team)
{
    QJsonObject object{
        {"key", team.key},
        {"name", team.name},
        {"members", QJsonArray::fromStringList(team.members)},
        {"applications", jsonArray(team.applications, [](const Application &application) { return application.key; })},
        {"developer_accounts",
         jsonArray(team.appleDeveloperAccounts, [](const DeveloperAccount &account) { return account.key; })}};
    if (team.manager)
        object.insert(QStringLiteral("manager"), team.manager->username);
    return object;
}

void printJson(const QJsonObject &object)
{
    Console::outRaw(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void printJson(const QJsonArray &array)
{
    Console::outRaw(QJsonDocument(array).toJson(QJsonDocument::Indented));
}
