/*
 * Picks one credential for the run, registers it with the locator for the requests to use, and
 * looks after the copies in the keyring. useCredential runs first and remembers which stored
 * credential it took. A later 401 is noted by noteCredentialRefused, and forgetRefusedCredential
 * combines both facts to decide on a deletion. Stored entries are JSON objects holding the secret
 * and the address of its service, and that address decides where a secret may be sent and whether
 * it may be deleted.
 */
#include "cli/credentials.h"

#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/service_failure.h"
#include "commons/http/api_request.h"
#include "commons/locator.h"
#include "commons/platform/secret_store.h"
#include "commons/settings.h"
#include "l10n/l10n.h"
#include "user/token_manager.h"

#include <QJsonDocument>

namespace {

// The API key of `tarnix login --with-token`; the window has no use for one.
const QString apiKeyStorageKey = QStringLiteral("tarnixApiKey");
// Probed to learn whether a keyring answers; never holds anything.
const QString probeStorageKey = QStringLiteral("tarnixKeyringProbe");

// A stored credential and the address of the service that issued it; a token the
// window stored has none.
struct StoredCredential {
    QString secret;
    QString service;
};

// Which stored credential this run uses; `other` covers one from the environment and none at all,
// and for these nothing is ever deleted.
enum class Used { other, storedToken, storedApiKey };

Used used = Used::other;
std::optional<StoredCredential> usedCredential;
bool refused = false;

SecretStore &secretStore()
{
    return locator().get<SecretStore>();
}

// An entry that is missing, is not JSON or lacks `member` reads as no credential, so damaged data
// leads to a new sign-in and not to an error.
QCoro::Task<std::optional<StoredCredential>> readStored(QString storageKey, QString member)
{
    const std::optional<QString> stored = co_await secretStore().read(storageKey);
    if (!stored)
        co_return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(stored->toUtf8()).object();
    const QString secret = json.value(member).toString();
    if (secret.isEmpty())
        co_return std::nullopt;
    co_return StoredCredential{secret, json.value(u"service").toString()};
}

// Whether the credential may go to the service in use; says which service it
// belongs to when not.
bool issuedHere(const StoredCredential &credential)
{
    // An entry without an address is let through, as the window's tokens have none.
    if (credential.service.isEmpty() || credential.service == settings().api)
        return true;
    Console::error(locator().get<L10n>().cliCredentialOfOtherService(credential.service, settings().api));
    return false;
}

// Stricter than issuedHere: an entry without an address does not count, because a refusal here
// does not prove that its own service refuses it. Deletion asks this, sending asks issuedHere.
bool issuerKnownHere(const StoredCredential &credential)
{
    return !credential.service.isEmpty() && credential.service == settings().api;
}

// The stored token exchanged for a fresh one, as the window does at its start. Only
// a refusal by the service that issued it deletes it.
QCoro::Task<int> refreshStoredToken(StoredCredential stored)
{
    const QJsonObject body{{"token", stored.secret}};
    const auto response = co_await APIRequest::post(QStringLiteral("api-token-refresh/"), body);
    // The service answers 400 to a token it no longer takes.
    if (response.error && (response.statusCode == 400 || response.statusCode == 401)) {
        Console::error(locator().get<L10n>().cliCredentialRefused());
        if (issuerKnownHere(stored))
            co_await TokenManager::clearToken();
        co_return ExitCode::notSignedIn;
    }
    // Any other failure, such as no network, ends the command but leaves the token stored for the
    // next try.
    if (response.error)
        co_return reportFailure(response);
    // An answer without a token keeps the old one in use. A fresh one is stored with the service's
    // address, so a window's token that had none gains it here.
    const QString fresh = response.data->toObject().value(u"token").toString();
    if (!fresh.isEmpty())
        co_await storeCredential(fresh, false);
    co_return ExitCode::success;
}

} // namespace

FixedTokenSource::FixedTokenSource(QByteArray scheme, QString token)
    : m_scheme(std::move(scheme))
    , m_token(std::move(token))
{
}

QCoro::Task<int> useCredential(CredentialNeed need)
{
    // Trimmed, so a variable holding only blanks or a line break counts as unset.
    const QString apiKey = qEnvironmentVariable("TARNIX_API_KEY").trimmed();
    const QString token = qEnvironmentVariable("TARNIX_TOKEN").trimmed();
    if (!apiKey.isEmpty() || !token.isEmpty()) {
        // With both variables set the API key wins. Neither is checked against a service,
        // refreshed or stored.
        locator().registerSingleton<TokenSource>(!apiKey.isEmpty()
                                                     ? std::make_shared<FixedTokenSource>("Api-Key", apiKey)
                                                     : std::make_shared<FixedTokenSource>("JWT", token));
        co_return ExitCode::success;
    }
    if (const auto storedKey = co_await readStored(apiKeyStorageKey, QStringLiteral("key"))) {
        // A key of another service ends the search; the stored token is not tried in its place.
        if (!issuedHere(*storedKey))
            co_return ExitCode::notSignedIn;
        locator().registerSingleton<TokenSource>(std::make_shared<FixedTokenSource>("Api-Key", storedKey->secret));
        used = Used::storedApiKey;
        usedCredential = storedKey;
        co_return ExitCode::success;
    }
    const auto stored = co_await readStored(TokenManager::storageKey, QStringLiteral("token"));
    if (!stored) {
        // `need` silences only this message: the exit code stays the same, and a refused token or
        // one of another service is still reported.
        if (need == CredentialNeed::required)
            Console::error(locator().get<L10n>().cliNotSignedIn());
        co_return ExitCode::notSignedIn;
    }
    if (!issuedHere(*stored))
        co_return ExitCode::notSignedIn;
    // Registered before the refresh, which replaces it through storeCredential when a fresh token
    // comes back.
    locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{stored->secret}));
    used = Used::storedToken;
    usedCredential = stored;
    co_return co_await refreshStoredToken(*stored);
}

QCoro::Task<bool> storeCredential(QString secret, bool apiKey)
{
    const QJsonObject json{{apiKey ? QStringLiteral("key") : QStringLiteral("token"), secret},
                           {QStringLiteral("service"), settings().api}};
    const QString text = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
    // The token is registered before the keyring is asked, so this run uses it even if the write
    // fails.
    if (!apiKey)
        locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{secret}));
    co_return co_await secretStore().write(apiKey ? apiKeyStorageKey : TokenManager::storageKey, text);
}

QCoro::Task<bool> keyringAvailable()
{
    // The probe entry is never written, so removing it loses nothing, and the result tells whether
    // the keyring answered.
    co_return co_await secretStore().remove(probeStorageKey);
}

QCoro::Task<bool> forgetCredentials()
{
    const bool keyGone = co_await secretStore().remove(apiKeyStorageKey);
    // Both removals run before the results are combined, so a failed first one does not leave the
    // token behind.
    const bool tokenGone = co_await TokenManager::clearToken();
    co_return keyGone &&tokenGone;
}

void noteCredentialRefused()
{
    refused = true;
}

QCoro::Task<> forgetRefusedCredential()
{
    // All three must hold: a noted 401, a credential taken from the keyring, and an entry that
    // names the service in use.
    if (!refused || !usedCredential || !issuerKnownHere(*usedCredential))
        co_return;
    if (used == Used::storedApiKey)
        co_await secretStore().remove(apiKeyStorageKey);
    else if (used == Used::storedToken)
        co_await TokenManager::clearToken();
}
