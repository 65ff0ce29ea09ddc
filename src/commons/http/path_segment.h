#pragma once

#include <QString>
#include <QUrl>

// `value` encoded as one segment of a request path: a "/", "?" or "#" in a key
// cannot reach another endpoint. A value that is "." or ".." would be taken for a
// step in the path even percent-encoded (the address is normalised before it is
// sent), so its percent signs are encoded once more: the request stays on its
// endpoint, which then finds no such key.
inline QString pathSegment(const QString &value)
{
    if (value == u"." || value == u"..")
        return QStringLiteral("%252E").repeated(value.size());
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
