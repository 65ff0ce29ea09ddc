#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The service's access token, sent as "JWT <token>". Never logged or shown.
struct TokenModel {
    QString token;

    QJsonObject toJson() const;
    // None unless `json` holds a text member "token".
    static std::optional<TokenModel> fromJson(const QJsonObject &json);
};
