/*
 * Reads the account from JSON and writes it under the same three member names, so a written user
 * reads back equal.
 */
#include "user/user.h"

std::optional<User> User::fromJson(const QJsonObject &json)
{
    const QJsonValue username = json.value(u"username");
    const QJsonValue email = json.value(u"email");
    const QJsonValue type = json.value(u"type");
    // An absent, null or numeric member refuses the whole user; an empty text passes.
    if (!username.isString() || !email.isString() || !type.isString())
        return std::nullopt;
    return User{username.toString(), email.toString(), type.toString()};
}

QJsonObject User::toJson() const
{
    return {{"username", username}, {"email", email}, {"type", type}};
}
