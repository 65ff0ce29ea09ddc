/*
 * Copies a map of texts by field into named optional members through exact key lookups; keys it
 * does not ask for are dropped.
 */
#include "builds/build_errors.h"

BuildErrors BuildErrors::fromJson(const QMap<QString, QString> &errors)
{
    // Keeps absent and empty apart: a missing key gives none, a key with an empty text gives an
    // empty string.
    const auto member = [&errors](const char *name) -> std::optional<QString> {
        const auto found = errors.constFind(QString::fromLatin1(name));
        return found == errors.constEnd() ? std::nullopt : std::optional(*found);
    };
    BuildErrors result;
    result.key = member("key");
    result.name = member("name");
    result.folder = member("folder");
    result.application = member("application");
    result.buildType = member("build_type");
    result.creator = member("creator");
    result.flutterVersion = member("flutter_version");
    result.minSdk = member("min_sdk");
    result.appVersion = member("app_version");
    result.buildNumber = member("build_number");
    result.mode = member("mode");
    result.target = member("target");
    result.flavor = member("flavor");
    // Unlike the other keys this one has a capital and a space, and the lookup is case-sensitive.
    result.provisioningProfile = member("Provisioning profile");
    result.detail = member("detail");
    result.nonFieldErrors = member("non_field_errors");
    return result;
}
