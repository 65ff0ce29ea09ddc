#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The service's text for the name of a refused team, shown under the create form's input.
struct TeamCreateErrors {
    std::optional<QString> name;

    static TeamCreateErrors fromJson(const QMap<QString, QString> &errors);
};
