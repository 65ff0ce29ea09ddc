/*
 * Moves the access token between the service, the secret store and the locator. A sign-in obtains
 * a token here without keeping it; writeToken then saves and registers it, and from there
 * RegisteredTokenSource hands its text to the request layer. At the next start readToken brings
 * the saved copy back for refreshToken to exchange. Reading does not register, so the caller has
 * to do that before the exchange.
 */
#include "user/token_manager.h"

#include "commons/locator.h"
#include "commons/dev_log.h"
#include "commons/http/api_request.h"
#include "commons/platform/secret_store.h"

#include <QJsonDocument>

namespace {

SecretStore &secretStore()
{
    return locator().get<SecretStore>();
}

// Call only with a response free of error, since its data is dereferenced unchecked. An answer
// that is no JSON object converts to an empty one and ends as formatError.
APIResponse<TokenModel> tokenFrom(const APIResponse<QJsonValue> &response)
{
    const auto model = TokenModel::fromJson(response.data->toObject());
    if (!model) {
        devWarning(QStringLiteral("ERROR : token answer without a token"));
        return APIResponse<TokenModel>::failure(APIErrors::formatError);
    }
    return APIResponse<TokenModel>::success(*model);
}

} // namespace

namespace TokenManager {

QCoro::Task<bool> writeToken(TokenModel model)
{
    const QString json = QString::fromUtf8(QJsonDocument(model.toJson()).toJson(QJsonDocument::Compact));
    const bool stored = co_await secretStore().write(storageKey, json);
    // Runs whether or not the write succeeded, and after the JSON is made, because the model is
    // moved from here.
    locator().registerSingleton(std::make_shared<TokenModel>(std::move(model)));
    co_return stored;
}

QCoro::Task<std::optional<TokenModel>> readToken()
{
    const std::optional<QString> stored = co_await secretStore().read(storageKey);
    if (!stored)
        co_return std::nullopt;
    // Text that is not JSON parses to a null document, whose object is empty, so it takes the same
    // path as a missing token.
    const auto model = TokenModel::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
    if (!model) {
        devWarning(QStringLiteral("stored token is unreadable; deleting it"));
        co_await secretStore().remove(storageKey);
    }
    co_return model;
}

QCoro::Task<bool> clearToken()
{
    const bool removed = co_await secretStore().remove(storageKey);
    locator().unregister<TokenModel>();
    co_return removed;
}

QCoro::Task<APIResponse<TokenModel>> generateNewToken(QString email, QString password)
{
    devLog(QStringLiteral("start generating new token"));
    const QJsonObject credentials{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    const auto response = co_await APIRequest::post(QStringLiteral("api-token-auth/"), credentials, false);
    if (response.error) {
        devLog(QStringLiteral("failed generating new token"));
        co_return APIResponse<TokenModel>::from(response);
    }
    co_return tokenFrom(response);
}

QCoro::Task<APIResponse<TokenModel>> refreshToken(TokenModel model)
{
    devLog(QStringLiteral("start refreshing token = TokenModel"));
    const QJsonObject body{{QStringLiteral("token"), model.token}};
    const auto response = co_await APIRequest::post(QStringLiteral("api-token-refresh/"), body);
    APIResponse<TokenModel> result = response.error ? APIResponse<TokenModel>::from(response) : tokenFrom(response);
    // Covers both a refused request and an answer without a token; either way the old token is
    // dropped.
    if (result.error) {
        devLog(QStringLiteral("failed refreshing token"));
        co_await clearToken();
    }
    co_return result;
}

} // namespace TokenManager

std::optional<QString> RegisteredTokenSource::currentToken() const
{
    // Before a sign-in or after clearToken nothing is registered, which counts as having no token
    // rather than as a failed lookup.
    if (!locator().isRegistered<TokenModel>())
        return std::nullopt;
    return locator().get<TokenModel>().token;
}
