/*
 * Turns a network error into a failure that a user can read. The two causeOf() overloads reduce
 * Qt's request errors and socket errors to the same few causes; connectionFailure() picks the
 * localised sentence for a cause, puts the host and port in it, and returns it beside the kind and
 * the raw reason. notServiceFailure() takes the same path with a fixed kind and cause and the
 * address from the settings.
 */
#include "commons/http/connection_failure.h"

#include "commons/locator.h"
#include "commons/settings.h"
#include "l10n/l10n.h"

#include <QUrl>

ConnectionCause causeOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return ConnectionCause::refused;
    case QNetworkReply::HostNotFoundError:
        return ConnectionCause::unknownHost;
    // Qt 6.4 ends a transfer that outlived its inactivity limit as cancelled.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return ConnectionCause::timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return ConnectionCause::untrusted;
    // Any error without a case of its own ends here; the sentence for this cause therefore carries
    // the reason text too.
    default:
        return ConnectionCause::other;
    }
}

ConnectionCause causeOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return ConnectionCause::refused;
    case QAbstractSocket::HostNotFoundError:
        return ConnectionCause::unknownHost;
    case QAbstractSocket::SocketTimeoutError:
        return ConnectionCause::timedOut;
    case QAbstractSocket::SslHandshakeFailedError:
        return ConnectionCause::untrusted;
    default:
        return ConnectionCause::other;
    }
}

QString hostAndPort(const QUrl &address)
{
    const QString host = address.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 host without its brackets, so they are put back to keep the port apart:
    // "::1" with port 8080 becomes "[::1]:8080". A port of -1 means the address names none, and
    // none is shown.
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return address.port() < 0 ? shownHost : shownHost + u':' + QString::number(address.port());
}

RequestFailure connectionFailure(APIErrors kind, const QUrl &address, ConnectionCause cause, const QString &reason)
{
    const L10n &l10n = locator().get<L10n>();
    const QString where = hostAndPort(address);
    QString detail;
    // There is no default: a cause added to the enum needs a case here, or its detail stays empty.
    switch (cause) {
    case ConnectionCause::refused:
        detail = l10n.requestConnectionRefused(where);
        break;
    case ConnectionCause::unknownHost:
        detail = l10n.requestHostUnknown(where);
        break;
    case ConnectionCause::timedOut:
        detail = l10n.requestTimedOutDetail(where);
        break;
    case ConnectionCause::untrusted:
        detail = l10n.requestNotTrusted(where, reason);
        break;
    case ConnectionCause::notService:
        detail = l10n.requestNotTarnixService(where);
        break;
    case ConnectionCause::other:
        detail = l10n.requestConnectionFailed(where, reason);
        break;
    }
    return RequestFailure{kind, reason, detail};
}

RequestFailure notServiceFailure(const QString &reason)
{
    return connectionFailure(APIErrors::formatError, QUrl(settings().api), ConnectionCause::notService, reason);
}
