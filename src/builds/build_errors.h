#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The field errors of a build start: the service's texts by field, and the
// tunnel host message that only the start form's own checks set.
struct BuildErrors {
    std::optional<QString> key;
    std::optional<QString> name;
    std::optional<QString> folder;
    std::optional<QString> application;
    std::optional<QString> buildType;
    std::optional<QString> creator;
    std::optional<QString> flutterVersion;
    std::optional<QString> minSdk;
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> mode;
    std::optional<QString> target;
    std::optional<QString> flavor;
    std::optional<QString> provisioningProfile;
    std::optional<QString> detail;
    std::optional<QString> nonFieldErrors;
    std::optional<QString> tunnelHost;

    // From the field-error map of a refused start.
    static BuildErrors fromJson(const QMap<QString, QString> &errors);
};
