#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QProcess>

// How a user or a CI runner interrupts a command line program, each system its own
// way: signals on POSIX systems, console control events on Windows.
namespace Interruptions {

struct Kind {
    QByteArray name;
    int code;
};

// SIGINT, SIGTERM and SIGHUP; on Windows Ctrl-C.
QList<Kind> all();
// What Ctrl-C sends.
Kind keyboard();
// Sends `kind` to `process`, a program of this system's kind (not a script).
void send(const QProcess &process, const Kind &kind);

} // namespace Interruptions

Q_DECLARE_METATYPE(Interruptions::Kind)
