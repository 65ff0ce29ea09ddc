#include "apple_development/application_create_import_errors.h"

#include "commons/http/field_errors.h"

ApplicationCreateImportErrors ApplicationCreateImportErrors::fromJson(const QMap<QString, QString> &errors)
{
    return {fieldError(errors, "name"), fieldError(errors, "bundle_id"), fieldError(errors, "account"),
            fieldError(errors, "detail"), fieldError(errors, "non_field_errors")};
}
