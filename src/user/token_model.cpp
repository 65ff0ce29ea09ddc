/*
 * Turns the access token into JSON and back; a missing or non-text member is refused, an empty
 * text accepted.
 */
#include "user/token_model.h"

QJsonObject TokenModel::toJson() const
{
    return QJsonObject{{QStringLiteral("token"), token}};
}

std::optional<TokenModel> TokenModel::fromJson(const QJsonObject &json)
{
    const QJsonValue token = json.value(u"token");
    if (!token.isString())
        return std::nullopt;
    return TokenModel{token.toString()};
}
