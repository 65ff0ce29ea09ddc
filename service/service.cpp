#include "service.h"

#include "build_runner.h"
#include "generated_log.h"
#include "http_util.h"

Service::Service(ServiceOptions serviceOptions)
    : options(std::move(serviceOptions))
    , store(options.dataFolder, options.seed)
    , signer(store.dataFolder().filePath(QStringLiteral("token-secret")), options.tokenLifetime)
    , runner(std::make_unique<BuildRunner>(*this))
    , generatedLog(generatedLogStream(options.logLines))
{
}

Service::~Service() = default;

namespace {

std::optional<QString> tokenUser(const TokenSigner &signer, const QString &token, httplib::Response &response)
{
    const TokenSigner::Verified verified = signer.verify(token);
    switch (verified.check) {
    case TokenSigner::Check::valid:
        return verified.username;
    case TokenSigner::Check::expired:
        Http::detail(response, 401, QStringLiteral("Signature has expired."));
        return std::nullopt;
    case TokenSigner::Check::malformed:
    case TokenSigner::Check::badSignature:
        break;
    }
    Http::detail(response, 401, QStringLiteral("Error decoding signature."));
    return std::nullopt;
}

// Unknown, deleted and mistyped keys get the same answer.
std::optional<QString> apiKeyOwner(Store &store, const QString &key, httplib::Response &response)
{
    QJsonObject stored;
    {
        const auto lock = store.lock();
        stored = store.apiKeys.value(ApiKeys::prefixOf(key));
    }
    if (!ApiKeys::matches(key, stored)) {
        Http::detail(response, 401, QStringLiteral("Invalid API key."));
        return std::nullopt;
    }
    return stored.value(u"owner").toString();
}

} // namespace

std::optional<QString> Service::authenticate(const httplib::Request &request, httplib::Response &response)
{
    const QString header = QString::fromStdString(request.get_header_value("Authorization"));
    if (header.isEmpty()) {
        Http::detail(response, 401, QStringLiteral("Authentication credentials were not provided."));
        return std::nullopt;
    }
    std::optional<QString> username;
    if (header.startsWith(u"JWT ")) {
        username = tokenUser(signer, header.mid(4).trimmed(), response);
    } else if (header.startsWith(u"Api-Key ")) {
        username = apiKeyOwner(store, header.mid(8).trimmed(), response);
    } else {
        Http::detail(response, 401, QStringLiteral("Invalid Authorization header."));
        return std::nullopt;
    }
    if (!username)
        return std::nullopt;
    const auto lock = store.lock();
    if (!store.users.contains(*username)) {
        Http::detail(response, 401, QStringLiteral("User not found."));
        return std::nullopt;
    }
    return username;
}

std::optional<Service::UserAndBody> Service::authenticateWithBody(const httplib::Request &request,
                                                                  httplib::Response &response)
{
    const auto username = authenticate(request, response);
    if (!username)
        return std::nullopt;
    const auto body = Http::jsonBody(request, response);
    if (!body)
        return std::nullopt;
    return UserAndBody{*username, *body};
}

QString Service::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(boundPort);
}
