#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// An HTTP answer as it came off the wire.
struct HttpResponse {
    int statusCode = 0;
    QByteArray reasonPhrase;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Only a 2xx: a redirect is never followed, and what it carries is not the answer asked for.
    bool isSuccess() const { return statusCode / 100 == 2; }
    bool isRedirect() const { return statusCode / 100 == 3; }

    // The values of every header called `name`, joined as one.
    QByteArray header(QByteArrayView name) const
    {
        QByteArray value;
        for (const auto &[key, text] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                value += (value.isEmpty() ? QByteArray() : QByteArrayLiteral(", ")) + text;
        }
        return value.trimmed();
    }
};
