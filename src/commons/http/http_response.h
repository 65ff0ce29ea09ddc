#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// An HTTP answer as it came off the wire.
struct HttpResponse {
    int statusCode = 0;
    QByteArray reasonPhrase;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool isSuccess() const
    {
        const int statusClass = statusCode / 100;
        return statusClass == 2 || statusClass == 3;
    }
};
