#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The signed-in account as the service describes it.
struct User {
    QString username;
    QString email;
    QString type;

    // None unless all three members are texts.
    static std::optional<User> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const User &) const = default;
};
