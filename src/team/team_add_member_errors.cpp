/*
 * Looks for `detail` first and returns at once; `name` is read only without it.
 */
#include "team/team_add_member_errors.h"

#include "commons/http/field_errors.h"

TeamAddMemberErrors TeamAddMemberErrors::fromJson(const QMap<QString, QString> &errors)
{
    if (auto detail = fieldError(errors, "detail"))
        return {std::move(detail)};
    return {fieldError(errors, "name")};
}
