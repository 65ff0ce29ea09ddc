/*
 * Reads one build from the service's JSON and derives its date text and badge colour. fromJson
 * strips null members, reads the rest through one JsonFields and looks at ok() only at the end, so
 * a single bad member costs the whole build. finishTimeFormatted and statusColor work from the
 * parsed fields alone and cope with absent ones.
 */
#include "builds/build.h"

#include "commons/http/api_request.h"
#include "commons/json_fields.h"

#include <QHash>

namespace {

QJsonObject withoutNulls(QJsonObject json)
{
    // erase() already returns the next member, so the iterator is advanced only when nothing was
    // erased. Only the top level is cleared; nulls inside nested values stay.
    for (auto member = json.begin(); member != json.end();) {
        if (member->isNull())
            member = json.erase(member);
        else
            ++member;
    }
    return json;
}

} // namespace

std::optional<Build> Build::fromJson(const QJsonObject &json)
{
    JsonFields fields(withoutNulls(json));
    Build build;
    build.key = fields.optionalText("key");
    build.name = fields.optionalText("name");
    // Read without keeping the value, so that a member of the wrong type still makes ok() false;
    // the same goes for the other dropped reads below.
    fields.optionalText("appKey");
    build.application = fields.optionalText("application");
    // Any JSON value, by its text form; absent reads as "null".
    build.buildType = ApiRequestDetail::jsonValueText(fields.value("build_type")).toLower();
    fields.optionalText("source");
    build.creator = fields.optionalText("creator");
    build.flutterVersion = fields.optionalText("flutter_version");
    build.minSdk = fields.optionalText("min_sdk");
    build.appVersion = fields.optionalText("app_version");
    build.buildNumber = fields.optionalInteger("build_number");
    build.mode = fields.optionalText("mode");
    build.target = fields.optionalText("target");
    build.flavor = fields.optionalText("flavor");
    build.status = fields.optionalText("status");
    fields.optionalText("substatus");
    build.statusCode = fields.optionalText("status_code");
    fields.optionalText("substatus_code");
    build.certificate = fields.optionalText("certificate");
    build.profile = fields.optionalText("profile");
    build.remoteDesktopStatus = fields.optionalText("remote_desktop_status");
    fields.optionalText("start_time");
    if (const auto finish = fields.optionalText("finish_time")) {
        const QDateTime time = QDateTime::fromString(*finish, Qt::ISODateWithMs);
        // A finish time that is present but unreadable refuses the build; it does not pass as a
        // build without one.
        if (!time.isValid())
            fields.fail();
        build.finishTime = time;
    }
    fields.optionalText("error_message");
    if (!fields.ok())
        return std::nullopt;
    return build;
}

std::optional<QString> Build::finishTimeFormatted() const
{
    if (!finishTime)
        return std::nullopt;
    // Shown as given: the service's clock, not converted to local time.
    return finishTime->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

PrimaryShade Build::statusColor() const
{
    static const QHash<QString, PrimaryShade> shades{
        {QStringLiteral("succeeded"), PrimaryShade::green},       {QStringLiteral("failed"), PrimaryShade::red},
        {QStringLiteral("stopped"), PrimaryShade::orange},        {QStringLiteral("in_progress"), PrimaryShade::blue},
        {QStringLiteral("waiting_instance"), PrimaryShade::pink},
    };
    // Codes are matched exactly; an absent one, or one outside the table such as "config", gives
    // purple.
    return shades.value(statusCode.value_or(QString()), PrimaryShade::purple);
}
