/*
 * Builds the client's settings from environment variables, with compiled-in values for whatever is
 * unset. settings() does this once and keeps the result, so useServiceOption() can only take
 * effect before that first call: it works by writing the variable that fromEnvironment() reads
 * later. Some values fall back to others, which makes the order of reading matter.
 */
#include "commons/settings.h"

#include "commons/utils/web_address.h"

namespace {

const QString productionAddress = QStringLiteral("https://tarnix.io");

QString withoutTrailingSlash(QString address)
{
    // Removes every slash at the end, so "host//" becomes "host" and a path starting with a slash
    // can be appended.
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

QString valueOr(const QProcessEnvironment &variables, const QString &name, const QString &fallback)
{
    const QString value = variables.value(name).trimmed();
    // A variable holding only spaces counts as unset.
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString environmentText(Environment environment)
{
    switch (environment) {
    case Environment::prod:
        return QStringLiteral("Environment.prod");
    case Environment::local:
        return QStringLiteral("Environment.local");
    }
    // A new environment needs its own case above, since reaching this point is undefined
    // behaviour.
    Q_UNREACHABLE();
}

Settings Settings::fromEnvironment(const QProcessEnvironment &variables)
{
    Settings result;
    // Compared exactly, without trimming: "Local" or "local " leaves the environment at prod.
    if (variables.value(QStringLiteral("TARNIX_ENVIRONMENT")) == u"local")
        result.environment = Environment::local;
    // Must be read before the API and website addresses, which fall back to it. With only
    // TARNIX_BASE_URL set to "host/", all three become "host".
    result.base = withoutTrailingSlash(valueOr(variables, QStringLiteral("TARNIX_BASE_URL"), productionAddress));
    result.api = withoutTrailingSlash(valueOr(variables, QStringLiteral("TARNIX_API_URL"), result.base));
    result.documentationHost = valueOr(variables, QStringLiteral("TARNIX_DOCS_HOST"), QStringLiteral("docs.tarnix.io"));
    result.rustdeskRelayHost =
        valueOr(variables, QStringLiteral("TARNIX_RUSTDESK_RELAY"), QStringLiteral("relay.tarnix.io"));
    result.communityChatUrl =
        valueOr(variables, QStringLiteral("TARNIX_COMMUNITY_CHAT_URL"), QStringLiteral("https://discord.gg/tarnix"));
    result.sourceRepositoryUrl = valueOr(variables, QStringLiteral("TARNIX_SOURCE_REPOSITORY_URL"),
                                         QStringLiteral("https://github.com/tarnix-io"));
    result.websiteUrl = valueOr(variables, QStringLiteral("TARNIX_WEBSITE_URL"), result.base);
    result.contactEmail =
        valueOr(variables, QStringLiteral("TARNIX_CONTACT_EMAIL"), QStringLiteral("contact@tarnix.io"));
    return result;
}

const Settings &settings()
{
    // Later changes to the environment are not seen.
    static const Settings instance = Settings::fromEnvironment(QProcessEnvironment::systemEnvironment());
    return instance;
}

bool isLocalEnvironment()
{
    return settings().environment == Environment::local;
}

bool useServiceOption(const QString &address)
{
    // The user's own choice, so http is fine here: that is how the local service is reached.
    if (!isWebAddress(address, true))
        return false;
    // The settings read the environment once, on first use, which comes after this;
    // an empty variable counts as unset there too.
    if (qEnvironmentVariable("TARNIX_BASE_URL").trimmed().isEmpty())
        qputenv("TARNIX_BASE_URL", address.toUtf8());
    // Also true when the variable was already set and `address` was therefore not used.
    return true;
}
