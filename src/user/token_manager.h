#pragma once

#include "commons/http/api_response.h"
#include "commons/http/token_source.h"
#include "user/token_model.h"

#include <QCoroTask>

#include <optional>

// Keeps the access token in two places: the secret store (across runs) and the
// locator (for request headers). Stateless; every operation completes later.
namespace TokenManager {

inline const QString storageKey = QStringLiteral("tokenTarnix");

// Stores and registers `model`; yields whether the store now holds it. When the
// store is unavailable the token still serves this run.
QCoro::Task<bool> writeToken(TokenModel model);
// The stored token, not registered. A stored value of the wrong shape is deleted.
QCoro::Task<std::optional<TokenModel>> readToken();
// Deletes the stored token and unregisters the current one.
QCoro::Task<bool> clearToken();
QCoro::Task<APIResponse<TokenModel>> generateNewToken(QString email, QString password);
// Exchanges `model` (registered by the caller) for a new token; clears on failure.
QCoro::Task<APIResponse<TokenModel>> refreshToken(TokenModel model);

} // namespace TokenManager

// The token registered in the locator, as the request layer asks for it.
class RegisteredTokenSource : public TokenSource {
public:
    std::optional<QString> currentToken() const override;
};
