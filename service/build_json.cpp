#include "build_json.h"

#include "build_timeline.h"
#include "store.h"

#include <QHash>

namespace {

const QHash<QString, QString> &buildTypes()
{
    static const QHash<QString, QString> labels{
        {"configuration", "Configuration"}, {"development", "Development"}, {"ad-hoc", "Ad Hoc"},
        {"distribution", "Distribution"},   {"validation", "Validation"},   {"publication", "Publication"},
    };
    return labels;
}

void copyPresent(QJsonObject &target, const QJsonObject &source, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QJsonValue value = source.value(key);
        if (!value.isUndefined() && !value.isNull() && value != QJsonValue(QString()))
            target.insert(key, value);
    }
}

} // namespace

QString buildTypeLabel(const QString &value)
{
    return buildTypes().value(value, value);
}

bool isBuildType(const QString &value)
{
    return buildTypes().contains(value);
}

QJsonObject publicBuild(const Store &store, const QJsonObject &build)
{
    QJsonObject result;
    copyPresent(result, build,
                {"key", "name", "creator", "flutter_version", "min_sdk", "app_version", "build_number", "mode",
                 "target", "flavor", "status_code", "substatus_code", "start_time", "finish_time", "error_message"});
    const QString type = build.value(u"build_type").toString();
    result.insert("build_type", buildTypeLabel(type));
    result.insert("source", build.value(u"key").toString() + QStringLiteral(".zip"));
    result.insert("status", statusLabel(build.value(u"status_code").toString()));
    result.insert("substatus", substatusLabel(build.value(u"substatus_code").toString()));

    const QJsonObject application = store.applications.value(build.value(u"application").toString());
    if (!application.isEmpty()) {
        result.insert("appKey", application.value(u"key"));
        result.insert("application", application.value(u"name"));
        const QJsonObject account = store.accounts.value(application.value(u"account").toString());
        if (type != u"configuration") {
            result.insert("certificate",
                          QStringLiteral("Apple Distribution: %1 (%2)")
                              .arg(account.value(u"name").toString(), account.value(u"apple_id").toString()));
            result.insert("profile", QStringLiteral("%1 %2").arg(application.value(u"bundle_id").toString(),
                                                                 buildTypeLabel(type)));
        }
    }
    if (type == u"configuration")
        result.insert("remote_desktop_status", build.value(u"status_code").toString() == u"config"
                                                   ? QStringLiteral("Ready")
                                                   : QStringLiteral("Off"));
    return result;
}
