/*
 * Lays out a machine's connection details as ordered label and value rows, the longer list being
 * built on the credentials.
 */
#include "builds/connection_rows.h"

QList<ConnectionRow> credentialRows(const BuildConnectModel &model, const QString &relayHost)
{
    // Both passwords set the third member, `secret`; the other rows keep its false default.
    return {
        {QStringLiteral("RustDesk relay server: "), relayHost},
        {QStringLiteral("RustDesk ID: "), model.rustdeskId},
        {QStringLiteral("RustDesk password: "), model.rustdeskPassword, true},
        {QStringLiteral("VNC: "), QStringLiteral("vnc://%1:%2").arg(model.hostIp).arg(model.remoteDesktopPort)},
        {QStringLiteral("user: "), machineUser},
        {QStringLiteral("password: "), model.password, true},
    };
}

QList<ConnectionRow> connectionDetailRows(const BuildConnectModel &model, const QString &relayHost,
                                          const QString &hostKeyFingerprint)
{
    QList<ConnectionRow> rows = credentialRows(model, relayHost);
    rows.append({QStringLiteral("Stop time: "), model.stopTime.toLocalTime().toString(u"HH:mm:ss dd/MM/yyyy")});
    // An empty fingerprint adds no row: the list then has seven rows, otherwise eight.
    if (!hostKeyFingerprint.isEmpty())
        rows.append({QStringLiteral("SSH host key: "), hostKeyFingerprint});
    return rows;
}
