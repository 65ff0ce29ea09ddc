#pragma once

#include "builds/build_connect_model.h"

#include <QList>
#include <QString>

// One line of a machine's connection details: its label and value.
struct ConnectionRow {
    QString label;
    QString value;
    // A password: kept out of what may end in a log.
    bool secret = false;
};

// The machine's user account, the same for SSH and VNC.
inline const QString machineUser = QStringLiteral("tarnix");

// How to reach the machine by hand: RustDesk relay, ID and password, the VNC
// address, the user and the user's password.
QList<ConnectionRow> credentialRows(const BuildConnectModel &model, const QString &relayHost);
// The credentials followed by the stop time in local time and, once a tunnel has
// seen it, the machine's host-key fingerprint.
QList<ConnectionRow> connectionDetailRows(const BuildConnectModel &model, const QString &relayHost,
                                          const QString &hostKeyFingerprint);
