#include "user/credentials_errors.h"

namespace {
std::optional<QString> member(const QMap<QString, QString> &errors, const QString &name)
{
    const auto found = errors.constFind(name);
    return found == errors.constEnd() ? std::nullopt : std::optional(*found);
}
} // namespace

CredentialsErrors CredentialsErrors::fromJson(const QMap<QString, QString> &errors)
{
    return {member(errors, "email"), member(errors, "password"), member(errors, "non_field_errors")};
}

CredentialsRegisterErrors CredentialsRegisterErrors::fromJson(const QMap<QString, QString> &errors)
{
    return {member(errors, "email"), member(errors, "username"), member(errors, "password"),
            member(errors, "non_field_errors")};
}
