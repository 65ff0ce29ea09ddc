/*
 * Grants a path for a limited time without storing anything: signing puts the expiry and a keyed
 * hash of path and expiry into the query, and verifying computes that hash again from the values
 * received.
 */
#include "signed_address.h"

#include "auth.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace {

// The URL alphabet without padding keeps '+', '/' and '=' out of the query value.
constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

AddressSigner::AddressSigner(const QByteArray &secret, std::chrono::seconds lifetime)
    : m_secret(secret)
    , m_lifetime(lifetime)
{
}

QByteArray AddressSigner::mac(const QString &path, qint64 expires) const
{
    // A line break never occurs in a token's signing input, so neither signature can stand for the other.
    const QByteArray message = path.toUtf8() + '\n' + QByteArray::number(expires);
    return QMessageAuthenticationCode::hash(message, m_secret, QCryptographicHash::Sha256).toBase64(base64Url);
}

QString AddressSigner::sign(const QString &path) const
{
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + m_lifetime.count();
    return QStringLiteral("%1?expires=%2&signature=%3")
        .arg(path, QString::number(expires), QString::fromLatin1(mac(path, expires)));
}

AddressSigner::Check AddressSigner::verify(const QString &path, const QString &expires, const QString &signature) const
{
    bool isNumber = false;
    const qint64 expiry = expires.toLongLong(&isNumber);
    if (!isNumber)
        return Check::badSignature;
    const QByteArray expected = mac(path, expiry);
    const QByteArray given = signature.toLatin1();
    if (expected.size() != given.size() || !Secrets::sameBytes(expected, given, m_secret))
        return Check::badSignature;
    // The expiry counts only once the signature matches, so `expired` means a correctly signed
    // address. Signed at 1000 with a lifetime of 3600, it is valid through 4599 and expired at
    // 4600.
    return expiry <= QDateTime::currentSecsSinceEpoch() ? Check::expired : Check::valid;
}
