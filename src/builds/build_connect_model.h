#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// How to reach the remote machine of a configuration build.
struct BuildConnectModel {
    QString key;
    QString name;
    QString hostIp;
    QString rustdeskId;
    QString rustdeskPassword;
    int remoteDesktopPort = 0;
    int sshPort = 0;
    QString password;
    QDateTime stopTime;

    // None unless every member is present with its type.
    static std::optional<BuildConnectModel> fromJson(const QJsonObject &json);
};
