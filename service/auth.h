#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

// The service's signing secret and comparisons that take the same time wherever inputs differ.
namespace Secrets {

// The secret kept in `path`, generated there on first use.
QByteArray loadOrCreate(const QString &path);
// Compared through a keyed hash so that the time taken says nothing about where they differ.
bool sameBytes(const QByteArray &left, const QByteArray &right, const QByteArray &key);

} // namespace Secrets

// Signed, expiring access tokens (JSON Web Tokens, HS256) and password hashes.
class TokenSigner {
public:
    TokenSigner(const QByteArray &secret, std::chrono::seconds lifetime);

    QString issue(const QString &username, const QString &email) const;

    enum class Check { valid, malformed, badSignature, expired };
    struct Verified {
        Check check;
        QString username;
    };
    Verified verify(const QString &token) const;

private:
    QByteArray sign(const QByteArray &signingInput) const;

    QByteArray m_secret;
    std::chrono::seconds m_lifetime;
};

namespace Passwords {

// A salted PBKDF2-SHA256 hash, as a JSON record to store in place of the password.
QJsonObject hash(const QString &password);
bool matches(const QString &password, const QJsonObject &stored);

} // namespace Passwords

// Personal API keys: the store keeps each one's owner, its first eight characters
// (its identifier in lists and paths) and the SHA-256 of the whole key, never the key.
namespace ApiKeys {

QString prefixOf(const QString &key);
QJsonObject record(const QString &key, const QString &owner);
bool matches(const QString &key, const QJsonObject &stored);

} // namespace ApiKeys
