#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Texts shown by the create and import forms: the service's, by request field,
// or the form's own message about the developer account.
struct ApplicationCreateImportErrors {
    std::optional<QString> name;
    std::optional<QString> bundle_id;
    std::optional<QString> account;
    std::optional<QString> detail;
    std::optional<QString> non_field_errors;

    static ApplicationCreateImportErrors fromJson(const QMap<QString, QString> &errors);
};
