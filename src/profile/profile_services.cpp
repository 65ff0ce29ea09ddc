/*
 * Sends the list, create and delete requests for API keys and turns the answers into typed
 * responses. Request errors are passed on. A list of the wrong shape becomes a malformed response,
 * while a create answer without a string key counts as a success that holds no value.
 */
#include "profile/profile_services.h"

#include "commons/http/api_request.h"
#include "commons/http/path_segment.h"
#include "commons/http/response_records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Ends in a slash, so "new" or a key can be appended directly.
const QString apiKeysPath = QStringLiteral("api/v1/apikeys/");

} // namespace

namespace ProfileServices {

QCoro::Task<APIResponse<QStringList>> fetchApiKeys()
{
    const auto response = co_await APIRequest::get(apiKeysPath);
    if (response.error)
        co_return APIResponse<QStringList>::from(response);
    if (!response.data->isArray())
        co_return malformedResponse<QStringList>(QStringLiteral("API key list"));
    QStringList keys;
    for (const QJsonValue &key : response.data->toArray()) {
        // One entry that is not a string rejects the whole list, so callers never get a partial
        // one.
        if (!key.isString())
            co_return malformedResponse<QStringList>(QStringLiteral("API key list"));
        keys.append(key.toString());
    }
    co_return APIResponse<QStringList>::success(keys);
}

QCoro::Task<APIResponse<std::optional<QString>>> createApiKey()
{
    const auto response = co_await APIRequest::post(apiKeysPath + QStringLiteral("new"));
    if (response.error)
        co_return APIResponse<std::optional<QString>>::from(response);
    // An answer that is not an object converts to an empty one, so it too ends as a missing key.
    const QJsonValue key = response.data->toObject().value(QStringLiteral("key"));
    co_return APIResponse<std::optional<QString>>::success(key.isString() ? std::optional(key.toString())
                                                                          : std::nullopt);
}

QCoro::Task<APIResponse<bool>> deleteApiKey(QString keyText)
{
    return whenDone(APIRequest::deleteRequest(apiKeysPath + pathSegment(keyText)));
}

} // namespace ProfileServices
