#pragma once

#include "styles/primary_shade.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One build as the service describes it; every member may be absent.
struct Build {
    std::optional<QString> key;
    std::optional<QString> name;
    std::optional<QString> application;
    QString buildType = QStringLiteral("null"); // the service's value in lower case
    std::optional<QString> creator;
    std::optional<QString> flutterVersion;
    std::optional<QString> minSdk;
    std::optional<QString> appVersion;
    std::optional<int> buildNumber;
    std::optional<QString> mode;
    std::optional<QString> target;
    std::optional<QString> flavor;
    std::optional<QString> status;
    std::optional<QString> statusCode;
    std::optional<QString> certificate;
    std::optional<QString> profile;
    std::optional<QString> remoteDesktopStatus;
    std::optional<QDateTime> finishTime;
    // Set by the start flow only: the folder the build was uploaded from.
    std::optional<QString> projectFolder;

    // None when a present member has another type than the service's; a member
    // sent as null counts as absent.
    static std::optional<Build> fromJson(const QJsonObject &json);

    bool isConfig() const { return statusCode == u"config"; }
    bool isInProgress() const { return statusCode == u"in_progress"; }
    bool isWaitingInstance() const { return statusCode == u"waiting_instance"; }
    bool isInProgressOrConfig() const { return isInProgress() || isConfig() || isWaitingInstance(); }
    bool hasSucceeded() const { return statusCode == u"succeeded"; }
    bool hasFailed() const { return statusCode == u"failed"; }
    bool isStopped() const { return statusCode == u"stopped"; }
    bool isAdHoc() const { return buildType == u"ad hoc"; }

    // "dd/MM/yyyy HH:mm", in the time zone the service gave.
    std::optional<QString> finishTimeFormatted() const;
    // The status badge's colour.
    PrimaryShade statusColor() const;
};
