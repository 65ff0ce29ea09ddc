#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the request layer finds the access token of authenticated requests.
// The token store implements it; the request layer knows nothing else of it.
class TokenSource {
public:
    virtual ~TokenSource() = default;
    virtual std::optional<QString> currentToken() const = 0;
    // The word before the token in the Authorization header.
    virtual QByteArray scheme() const { return QByteArrayLiteral("JWT"); }
};

// The token to send now: none without a registered source or a signed-in user.
std::optional<QString> currentAccessToken();
// The Authorization header that sends it.
std::optional<QByteArray> currentAuthorization();
