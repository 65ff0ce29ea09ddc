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
// the token the window or `tarnix login` keeps in the keyring, which is refreshed
// first as the window does at its start. Yields the exit code of a failure (a message
// says why), or success.
QCoro::Task<int> useCredential();
