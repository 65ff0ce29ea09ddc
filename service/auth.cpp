#include "auth.h"

#include "private_file.h"
#include "store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr int passwordIterations = 120000;

QByteArray sha256Hex(const QString &text)
{
    return QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha256).toHex();
}

} // namespace

namespace Secrets {

QByteArray loadOrCreate(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray secret = QByteArray::fromBase64(file.readAll().trimmed());
        if (secret.size() >= 32)
            return secret;
        file.close();
    }
    const QByteArray secret = Store::randomBytes(32);
    writePrivateFile(path, secret.toBase64());
    return secret;
}

bool sameBytes(const QByteArray &left, const QByteArray &right, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(left, key, QCryptographicHash::Sha256)
           == QMessageAuthenticationCode::hash(right, key, QCryptographicHash::Sha256);
}

} // namespace Secrets

TokenSigner::TokenSigner(const QByteArray &secret, std::chrono::seconds lifetime)
    : m_secret(secret)
    , m_lifetime(lifetime)
{
}

QByteArray TokenSigner::sign(const QByteArray &signingInput) const
{
    return QMessageAuthenticationCode::hash(signingInput, m_secret, QCryptographicHash::Sha256).toBase64(base64Url);
}

QString TokenSigner::issue(const QString &username, const QString &email) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    const QJsonObject payload{
        {"username", username}, {"email", email}, {"iat", now}, {"exp", now + m_lifetime.count()}};
    const QByteArray signingInput = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(base64Url) + '.'
                                    + QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(base64Url);
    return QString::fromLatin1(signingInput + '.' + sign(signingInput));
}

TokenSigner::Verified TokenSigner::verify(const QString &token) const
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return {Check::malformed, {}};
    const QByteArray expected = sign(parts[0] + '.' + parts[1]);
    if (expected.size() != parts[2].size() || !Secrets::sameBytes(expected, parts[2], m_secret))
        return {Check::badSignature, {}};
    const QJsonObject payload = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], base64Url)).object();
    if (payload.value(u"exp").toInteger() <= QDateTime::currentSecsSinceEpoch())
        return {Check::expired, {}};
    return {Check::valid, payload.value(u"username").toString()};
}

namespace Passwords {

QJsonObject hash(const QString &password)
{
    const QByteArray salt = Store::randomBytes(16);
    const QByteArray derived =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, passwordIterations, 32);
    return {{"algorithm", "pbkdf2_sha256"},
            {"iterations", passwordIterations},
            {"salt", QString::fromLatin1(salt.toBase64())},
            {"hash", QString::fromLatin1(derived.toBase64())}};
}

bool matches(const QString &password, const QJsonObject &stored)
{
    const QByteArray salt = QByteArray::fromBase64(stored.value(u"salt").toString().toLatin1());
    const QByteArray expected = QByteArray::fromBase64(stored.value(u"hash").toString().toLatin1());
    const QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                                                  stored.value(u"iterations").toInt(), expected.size());
    return !expected.isEmpty() && Secrets::sameBytes(derived, expected, salt);
}

} // namespace Passwords

namespace ApiKeys {

QString prefixOf(const QString &key)
{
    return key.left(8);
}

QJsonObject record(const QString &key, const QString &owner)
{
    return {{"owner", owner}, {"prefix", prefixOf(key)}, {"sha256", QString::fromLatin1(sha256Hex(key))}};
}

bool matches(const QString &key, const QJsonObject &stored)
{
    static const QByteArray comparisonKey = Store::randomBytes(32);
    const QByteArray expected = stored.value(u"sha256").toString().toLatin1();
    return !expected.isEmpty() && Secrets::sameBytes(sha256Hex(key), expected, comparisonKey);
}

} // namespace ApiKeys
