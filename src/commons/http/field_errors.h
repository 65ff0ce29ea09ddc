#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The service's text for one field of a refused form, from the `errors` map of a
// failed response; none when it has none.
inline std::optional<QString> fieldError(const QMap<QString, QString> &errors, const QString &name)
{
    const auto found = errors.constFind(name);
    return found == errors.constEnd() ? std::nullopt : std::optional(*found);
}
