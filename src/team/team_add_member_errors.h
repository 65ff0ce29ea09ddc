#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The service's text for a refused member, shown under the username input: its
// `detail`, or else its text for `name`.
struct TeamAddMemberErrors {
    std::optional<QString> text;

    static TeamAddMemberErrors fromJson(const QMap<QString, QString> &errors);
};
