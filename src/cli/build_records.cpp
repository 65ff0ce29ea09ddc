/*
 * Gets builds from the service over HTTP and turns the JSON into BuildRecords, keeping the error
 * message beside the parsed build. Both fetches hand on a failed request as their own failure and
 * put each JSON value through recordOf, whose refusal becomes a formatError.
 */
#include "cli/build_records.h"

#include "commons/http/api_request.h"

#include <QJsonArray>

namespace {

// Empty when the value is no object or Build::fromJson refuses it. A missing or null error_message
// does not fail the record; it only leaves errorMessage empty.
std::optional<BuildRecord> recordOf(const QJsonValue &value)
{
    const std::optional<Build> build = value.isObject() ? Build::fromJson(value.toObject()) : std::nullopt;
    if (!build)
        return std::nullopt;
    const QJsonValue error = value.toObject().value(u"error_message");
    return BuildRecord{*build, error.isString() ? std::optional(error.toString()) : std::nullopt};
}

} // namespace

QCoro::Task<APIResponse<BuildRecord>> fetchBuildRecord(QString key)
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/builds/%1/").arg(key));
    if (response.error)
        co_return APIResponse<BuildRecord>::from(response);
    const std::optional<BuildRecord> record = recordOf(*response.data);
    if (!record)
        co_return APIResponse<BuildRecord>::failure(APIErrors::formatError);
    co_return APIResponse<BuildRecord>::success(*record);
}

QCoro::Task<APIResponse<QList<BuildRecord>>> fetchBuildRecords()
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/builds/?all=true"));
    if (response.error)
        co_return APIResponse<QList<BuildRecord>>::from(response);
    QList<BuildRecord> records;
    for (const QJsonValue &value : response.data->toArray()) {
        const std::optional<BuildRecord> record = recordOf(value);
        // One unreadable element fails the whole list, so no build is left out silently.
        if (!record)
            co_return APIResponse<QList<BuildRecord>>::failure(APIErrors::formatError);
        records.append(*record);
    }
    co_return APIResponse<QList<BuildRecord>>::success(records);
}
