#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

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
    // "SHA256:…" of each of the machine's SSH host keys, when the service gives
    // them (older answers do not): the key the machine presents must be one of them.
    QStringList hostKeyFingerprints;

    // None unless every required member is present, and every member has its type.
    static std::optional<BuildConnectModel> fromJson(const QJsonObject &json);
};
