#pragma once

#include "commons/http/token_source.h"

#include <QCoroTask>

// A credential given from outside: an API key or a token from the environment.
class FixedTokenSource : public TokenSource {
public:
    FixedTokenSource(QByteArray scheme, QString token);

    std::optional<QString> currentToken() const override { return m_token; }
    QByteArray scheme() const override { return m_scheme; }

private:
    QByteArray m_scheme;
    QString m_token;
};

// Registers the credential requests send: TARNIX_API_KEY, else TARNIX_TOKEN, else
// the API key of `tarnix login --with-token`, else the token the window or `tarnix
// login` keeps in the keyring, refreshed first as the window does at its start.
// A stored credential goes only to the service that issued it, and stays stored
// through any failure but that service refusing it. Yields the exit code of a
// failure (a message says why), or success.
enum class CredentialNeed {
    required, // without one, a message says how to sign in
    optional, // without one, nothing is said
};
QCoro::Task<int> useCredential(CredentialNeed need = CredentialNeed::required);

// Keeps `secret` (an access token, or an API key when `apiKey`) in the keyring,
// tied to the service's address; yields whether the keyring took it.
QCoro::Task<bool> storeCredential(QString secret, bool apiKey);
// Whether a keyring answers; asked before any sign-in that would be lost without one.
QCoro::Task<bool> keyringAvailable();
// Removes both stored credentials; yields whether they are gone.
QCoro::Task<bool> forgetCredentials();

// The service refused the credential sent (401).
void noteCredentialRefused();
// After a command that ended "not signed in": a stored credential the service that
// issued it refused is deleted, as the window does; no other failure deletes it.
QCoro::Task<> forgetRefusedCredential();
