#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// Download addresses that need no credential until they expire: the path and the
// expiry time travel in the query, signed with the service's secret.
class AddressSigner {
public:
    AddressSigner(const QByteArray &secret, std::chrono::seconds lifetime);

    // `path` followed by the query that grants it until the lifetime has passed.
    QString sign(const QString &path) const;

    enum class Check { valid, badSignature, expired };
    // Whether the query values `expires` and `signature` grant `path`.
    Check verify(const QString &path, const QString &expires, const QString &signature) const;

private:
    QByteArray mac(const QString &path, qint64 expires) const;

    QByteArray m_secret;
    std::chrono::seconds m_lifetime;
};
