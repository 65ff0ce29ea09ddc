/*
 * Picks the known fields out of an error map. The values are matched to members by position, and
 * all have the same type, so their order must follow the struct's declaration.
 */
#include "apple_development/apple_add_errors.h"

#include "commons/http/field_errors.h"

AppleAddErrors AppleAddErrors::fromJson(const QMap<QString, QString> &errors)
{
    return {fieldError(errors, "name"),
            fieldError(errors, "apple_id"),
            fieldError(errors, "api_key_id"),
            fieldError(errors, "api_issuer_id"),
            fieldError(errors, "api_private_key"),
            fieldError(errors, "detail"),
            fieldError(errors, "non_field_errors")};
}
