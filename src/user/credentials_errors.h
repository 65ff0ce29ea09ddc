#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The service's texts for a refused sign-in, shown under the login form's fields.
struct CredentialsErrors {
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QString> nonFieldErrors;

    static CredentialsErrors fromJson(const QMap<QString, QString> &errors);
};

// The same for a refused registration.
struct CredentialsRegisterErrors {
    std::optional<QString> email;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> nonFieldErrors;

    static CredentialsRegisterErrors fromJson(const QMap<QString, QString> &errors);
};
