#pragma once

#include <QString>
#include <QUrl>

// `value` encoded as one segment of a request path: a "/", "?" or "#" in a key
// cannot reach another endpoint. A "." or ".." stays as it is; the request layer
// refuses such a path, since URLs resolve those steps even percent-encoded.
inline QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
