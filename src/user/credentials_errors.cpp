/*
 * Turns the service's error map into structs, with one fieldError() lookup per member. The braces
 * fill by position, so the lookups must keep the members' order.
 */
#include "user/credentials_errors.h"

#include "commons/http/field_errors.h"

CredentialsErrors CredentialsErrors::fromJson(const QMap<QString, QString> &errors)
{
    return {fieldError(errors, "email"), fieldError(errors, "password"), fieldError(errors, "non_field_errors")};
}

CredentialsRegisterErrors CredentialsRegisterErrors::fromJson(const QMap<QString, QString> &errors)
{
    return {fieldError(errors, "email"), fieldError(errors, "username"), fieldError(errors, "password"),
            fieldError(errors, "non_field_errors")};
}
