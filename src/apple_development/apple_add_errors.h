#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The service's texts for a refused developer account, shown under the add form's
// fields (named by their request fields) and in the two red lines under the form.
struct AppleAddErrors {
    std::optional<QString> name;
    std::optional<QString> apple_id;
    std::optional<QString> api_key_id;
    std::optional<QString> api_issuer_id;
    std::optional<QString> api_private_key;
    std::optional<QString> detail;
    std::optional<QString> non_field_errors;

    static AppleAddErrors fromJson(const QMap<QString, QString> &errors);
};
