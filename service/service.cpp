/*
 * Wires the service's parts together and decides who is making a request. The Authorization header
 * goes through identify, which accepts a signed token or an API key and yields a user name or the
 * reason for refusal. The authenticate methods turn that into an error response or a name, so a
 * route that gets none has already been answered and only needs to return.
 */
#include "service.h"

#include "build_runner.h"
#include "generated_log.h"
#include "http_util.h"

// Each initializer uses members before it: the store needs the options, the secret needs the
// store's folder, and both signers need the secret. Members are initialized in the order of their
// declaration, so that order must stay in step with this list.
Service::Service(ServiceOptions serviceOptions)
    : options(std::move(serviceOptions))
    , store(options.dataFolder, options.seed)
    , secret(Secrets::loadOrCreate(store.dataFolder().filePath(QStringLiteral("token-secret"))))
    , signer(secret, options.tokenLifetime)
    , addresses(secret, options.linkLifetime)
    , runner(std::make_unique<BuildRunner>(*this))
    , generatedLog(generatedLogStream(options.logLines))
{
}

// Defined where BuildRunner is a complete type, which deleting it through the unique_ptr requires.
Service::~Service() = default;

namespace {

std::optional<QString> tokenUser(const TokenSigner &signer, const QString &token, QString &refusal)
{
    const TokenSigner::Verified verified = signer.verify(token);
    switch (verified.check) {
    case TokenSigner::Check::valid:
        return verified.username;
    case TokenSigner::Check::expired:
        refusal = QStringLiteral("Signature has expired.");
        return std::nullopt;
    // Both cases share one message; only expiry is told apart.
    case TokenSigner::Check::malformed:
    case TokenSigner::Check::badSignature:
        break;
    }
    refusal = QStringLiteral("Error decoding signature.");
    return std::nullopt;
}

// Unknown, deleted and mistyped keys get the same answer.
std::optional<QString> apiKeyOwner(Store &store, const QString &key, QString &refusal)
{
    QJsonObject stored;
    {
        // The lock covers just the lookup; the key is compared with a copy after its release.
        const auto lock = store.lock();
        stored = store.apiKeys.value(ApiKeys::prefixOf(key));
    }
    if (!ApiKeys::matches(key, stored)) {
        refusal = QStringLiteral("Invalid API key.");
        return std::nullopt;
    }
    return stored.value(u"owner").toString();
}

} // namespace

Service::Identity Service::identify(const QString &authorization)
{
    Identity identity;
    if (authorization.isEmpty()) {
        identity.refusal = QStringLiteral("Authentication credentials were not provided.");
    } else if (authorization.startsWith(u"JWT ")) {
        identity.username = tokenUser(signer, authorization.mid(4).trimmed(), identity.refusal);
    } else if (authorization.startsWith(u"Api-Key ")) {
        identity.byApiKey = true;
        identity.username = apiKeyOwner(store, authorization.mid(8).trimmed(), identity.refusal);
    } else {
        identity.refusal = QStringLiteral("Invalid Authorization header.");
    }
    if (!identity.username)
        return identity;
    const auto lock = store.lock();
    // A token can outlive its user, so a valid signature or key is not enough: the account must
    // still exist.
    if (!store.users.contains(*identity.username)) {
        identity.username.reset();
        identity.refusal = QStringLiteral("User not found.");
    }
    return identity;
}

namespace {

QString authorizationOf(const httplib::Request &request)
{
    return QString::fromStdString(request.get_header_value("Authorization"));
}

std::optional<QString> admitted(const Service::Identity &identity, httplib::Response &response)
{
    if (!identity.username)
        Http::detail(response, 401, identity.refusal);
    return identity.username;
}

} // namespace

std::optional<QString> Service::authenticate(const httplib::Request &request, httplib::Response &response)
{
    return admitted(identify(authorizationOf(request)), response);
}

std::optional<QString> Service::authenticateSession(const httplib::Request &request, httplib::Response &response)
{
    const Identity identity = identify(authorizationOf(request));
    // Only an accepted API key gets 403. One that was refused has no user name and falls through
    // to the 401 below.
    if (identity.username && identity.byApiKey) {
        Http::detail(response, 403,
                     QStringLiteral("API keys can be managed only when signed in, not with an API key."));
        return std::nullopt;
    }
    return admitted(identity, response);
}

std::optional<Service::UserAndBody> Service::authenticateWithBody(const httplib::Request &request,
                                                                  httplib::Response &response)
{
    // Credentials are checked before the body is parsed, so a caller without them gets 401 even
    // when the JSON is broken.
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
