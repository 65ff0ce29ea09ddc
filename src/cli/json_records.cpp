/*
 * Turns builds and teams into JSON objects and prints them, cut down to the fields the user chose.
 * The choice is one list for the whole process, so selectJsonFields must run before the first
 * print. The builders always make the full object; the print functions apply the choice, so
 * callers need not know about it.
 */
#include "cli/json_records.h"

#include "apple_development/developer_account.h"
#include "builds/build.h"
#include "builds/label_map.h"
#include "cli/console.h"
#include "commons/settings.h"
#include "team/team.h"

#include <QJsonDocument>

namespace {

// Empty means that no choice was made and every field is printed.
QStringList selectedFields;

// An absent value leaves its field out instead of writing null, so readers must test for the
// field.
template<typename T>
void insertPresent(QJsonObject &object, const char *name, const std::optional<T> &value)
{
    if (value)
        object.insert(QLatin1String(name), *value);
}

QJsonObject selected(const QJsonObject &object)
{
    if (selectedFields.isEmpty())
        return object;
    QJsonObject chosen;
    for (const QString &field : selectedFields) {
        // A chosen field the object lacks is skipped without a message, so the result can be {}.
        // Only top-level names are matched, not those in nested objects.
        if (object.contains(field))
            chosen.insert(field, object.value(field));
    }
    return chosen;
}

} // namespace

// Lowers the case and puts a hyphen for each space: "Ad Hoc" becomes "ad-hoc". A text already in
// that form comes back unchanged, so codes and labels may both be passed.
QString buildTypeCode(const QString &label)
{
    QString code = label.toLower();
    code.replace(u' ', u'-');
    return code;
}

QJsonObject buildJson(const Build &build, const std::optional<QString> &errorMessage)
{
    const QString type = buildTypeCode(build.buildType);
    QJsonObject object{{"build_type", type},
                       {"build_type_label", buildTypeMap().label(type).value_or(build.buildType)}};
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
    // The names cross over here: "status" is the stable code, which scripts compare, and
    // "status_label" the text for people.
    insertPresent(object, "status", build.statusCode);
    insertPresent(object, "status_label", build.status);
    insertPresent(object, "error_message", errorMessage);
    insertPresent(object, "certificate", build.certificate);
    insertPresent(object, "profile", build.profile);
    insertPresent(object, "remote_desktop_status", build.remoteDesktopStatus);
    // Set apart from the calls above because the time must first become ISO 8601 text.
    if (build.finishTime)
        object.insert(QStringLiteral("finish_time"), build.finishTime->toString(Qt::ISODate));
    // The address is built from the key, so a build without one has no "url".
    if (build.key)
        object.insert(QStringLiteral("url"), settings().api + QStringLiteral("/api/v1/builds/") + *build.key + u'/');
    return object;
}

QJsonObject startedJson(const Build &build, const StartedBuild &started)
{
    // Adds to the plain build record what is known only at the start: the settings used and the
    // files that look like secrets.
    QJsonObject object = buildJson(build);
    object.insert(QStringLiteral("settings"), started.settings);
    object.insert(QStringLiteral("secret_files"), QJsonArray::fromStringList(started.secretFiles));
    return object;
}

QJsonObject teamJson(const Team &team)
{
    // Applications and accounts appear by key only, so the record stays flat; the manager appears
    // by user name and is left out when there is none.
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

const QStringList &jsonFieldNames()
{
    // Kept by hand: nothing ties it to the builders, so a field added to a record must be added
    // here too. Names used by several records appear once, under the first group that has them.
    static const QStringList names{// builds, status, stop, build, logs --follow
                                   "key", "name", "application", "creator", "flutter_version", "min_sdk", "app_version",
                                   "build_number", "mode", "target", "flavor", "status", "status_label", "build_type",
                                   "build_type_label", "error_message", "certificate", "profile",
                                   "remote_desktop_status", "finish_time", "url", "ipa_url", "settings", "secret_files",
                                   // build --dry-run
                                   "entries", "left_out", "outside_links", "files", "total_bytes",
                                   // apps, accounts, teams, whoami
                                   "apple_name", "bundle_id", "account", "apple_id", "api_key_id", "manager", "members",
                                   "applications", "developer_accounts", "username", "email", "type",
                                   // logs, ipa, changes, connect, flutter-versions
                                   "line", "text", "address", "path", "code_file", "patch_file", "applied", "version",
                                   "versions", "default_version", "vnc", "user", "rustdesk_relay", "rustdesk_id",
                                   "rustdesk_password", "password", "stop_time", "tunnel"};
    return names;
}

// Replaces any earlier choice. The names are not checked here, and an unknown one simply never
// matches.
void selectJsonFields(QStringList fields)
{
    selectedFields = std::move(fields);
}

void printJson(const QJsonObject &object)
{
    Console::outRaw(QJsonDocument(selected(object)).toJson(QJsonDocument::Indented));
}

void printJson(const QJsonArray &array)
{
    QJsonArray chosen;
    for (const QJsonValue &value : array)
        chosen.append(value.isObject() ? QJsonValue(selected(value.toObject())) : value);
    Console::outRaw(QJsonDocument(chosen).toJson(QJsonDocument::Indented));
}

void printJsonLine(const QJsonObject &object)
{
    // Compact output has no line breaks, and those inside strings are escaped, so each record is
    // exactly one line. The line break must be added, as the compact form does not end with one.
    Console::outRaw(QJsonDocument(selected(object)).toJson(QJsonDocument::Compact) + '\n');
}
