/*
 * Picks the service's message for `name` out of the field errors.
 */
#include "team/team_create_errors.h"

#include "commons/http/field_errors.h"

TeamCreateErrors TeamCreateErrors::fromJson(const QMap<QString, QString> &errors)
{
    return {fieldError(errors, "name")};
}
