#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Raw requests to running local services, for tests that speak to several at once
// or send what the client never would.
struct ServiceAnswer {
    int status = 0;
    QByteArray body;

    QJsonObject object() const;
    QJsonArray array() const;
};

// `verb` on `url`, waiting up to 15 s; status 0 when no answer came.
ServiceAnswer sendToService(const QString &url, const QByteArray &verb, const QByteArray &authorization = {},
                            const QByteArray &body = {}, const QByteArray &contentType = {});

// The Authorization header of a user signed in at `address`; empty when refused.
QByteArray signedInAs(const QString &address, const QString &email, const QString &password);

// A configuration build start of a one-file project, as a command line would send it.
struct BuildStart {
    QByteArray body;
    QByteArray contentType;
};
BuildStart configurationBuildStart();
