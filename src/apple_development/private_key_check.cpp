#include "apple_development/private_key_check.h"

#include <QFile>

std::optional<PrivateKeyProblem> checkPrivateKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PrivateKeyProblem::unreadable;
    // One byte more than allowed tells a file at the limit from a larger one.
    const QByteArray bytes = file.read(privateKeySizeLimit + 1);
    if (bytes.size() > privateKeySizeLimit)
        return PrivateKeyProblem::tooLarge;
    const qsizetype begin = bytes.indexOf("-----BEGIN PRIVATE KEY-----");
    if (begin < 0 || bytes.indexOf("-----END PRIVATE KEY-----", begin) < 0)
        return PrivateKeyProblem::notPem;
    return std::nullopt;
}
