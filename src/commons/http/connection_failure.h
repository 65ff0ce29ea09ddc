#pragma once

#include "commons/http/request_failure.h"

#include <QAbstractSocket>
#include <QNetworkReply>

class QUrl;

// Why a request got no answer of the service: each failure tells the user the
// address it went to (host and port, never a path, query or credential) and why.
enum class ConnectionCause { refused, unknownHost, timedOut, untrusted, notService, other };

ConnectionCause causeOf(QNetworkReply::NetworkError error);
ConnectionCause causeOf(QAbstractSocket::SocketError error);

// `reason` is Qt's, or the layer's own; the user reads it where the cause alone says too little.
RequestFailure connectionFailure(APIErrors kind, const QUrl &address, ConnectionCause cause, const QString &reason);
// An answer that is not the service's (an HTML page, not JSON, not HTTP), from the service's address.
RequestFailure notServiceFailure(const QString &reason);

// The host and port of `address`, as a message names it.
QString hostAndPort(const QUrl &address);
