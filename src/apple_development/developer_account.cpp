#include "apple_development/developer_account.h"

#include "commons/json_fields.h"

std::optional<DeveloperAccount> DeveloperAccount::fromJson(const QJsonObject &json)
{
    JsonFields fields(json);
    DeveloperAccount account{fields.text("key"),        fields.text("name"),    fields.text("apple_id"),
                             fields.text("api_key_id"), fields.text("manager"), {}};
    for (const QJsonValue &value : fields.optionalArray("applications")) {
        const auto application = Application::fromJson(value.toObject());
        if (!application)
            return std::nullopt;
        account.applications.append(*application);
    }
    if (!fields.ok())
        return std::nullopt;
    return account;
}

QJsonObject DeveloperAccount::toJson() const
{
    return {{"key", key}, {"name", name}, {"apple_id", appleId}, {"api_key_id", apiKeyId}, {"manager", manager}};
}

QString DeveloperAccount::toString() const
{
    return QStringLiteral("%1 (%2)").arg(name, key);
}

std::optional<Application> Application::fromJson(const QJsonObject &json)
{
    JsonFields fields(json);
    Application application{fields.text("key"), fields.text("name"), fields.text("apple_name"),
                            fields.text("bundle_id"), nullptr};
    if (const auto account = fields.optionalObject("account")) {
        const auto parsed = DeveloperAccount::fromJson(*account);
        if (!parsed)
            return std::nullopt;
        application.account = std::make_shared<const DeveloperAccount>(*parsed);
    }
    if (!fields.ok())
        return std::nullopt;
    return application;
}

QJsonObject Application::toJson() const
{
    return {{"key", key},
            {"name", name},
            {"apple_name", appleName},
            {"bundle_id", bundleId},
            {"account", account ? QJsonValue(account->toJson()) : QJsonValue(QJsonValue::Null)}};
}

QString Application::toString() const
{
    if (account)
        return account->toString();
    return QStringLiteral("Application(name: %1, key: %2, appleName: %3, bundleId: %4, account: null)")
        .arg(name, key, appleName, bundleId);
}
