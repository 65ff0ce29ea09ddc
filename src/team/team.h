#pragma once

#include "apple_development/developer_account.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The user who manages a team.
struct TeamManager {
    QString username;
    QString email;
};

// A group of users sharing developer accounts and applications.
struct Team {
    QString key;
    QString name;
    std::optional<TeamManager> manager;
    QStringList members;
    QList<Application> applications;
    QList<DeveloperAccount> appleDeveloperAccounts;

    static std::optional<Team> fromJson(const QJsonObject &json);
    // A team without a manager is managed by nobody, whoever asks.
    bool isManager(const std::optional<QString> &username) const;
};
