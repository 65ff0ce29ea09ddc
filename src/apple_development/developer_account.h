#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct Application;

// An Apple developer account registered with the service.
struct DeveloperAccount {
    QString key;
    QString name;
    QString appleId;
    QString apiKeyId;
    QString manager;
    QList<Application> applications;

    static std::optional<DeveloperAccount> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // "name (key)".
    QString toString() const;
};

// An application identifier at Apple, known to the service.
struct Application {
    QString key;
    QString name;
    QString appleName;
    QString bundleId;
    // Shared, since an account lists its applications and an application names its account.
    std::shared_ptr<const DeveloperAccount> account;

    static std::optional<Application> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // The account's text form, or a description of the application without one.
    QString toString() const;
};
