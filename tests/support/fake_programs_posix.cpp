/*
 * Writes shell scripts as programs and follows a script's background child through the process id
 * it leaves in a marker file.
 */
#include "fake_programs.h"

#include <QDir>
#include <QFile>

namespace FakePrograms {

QByteArray pick(const QByteArray &posix, const QByteArray &)
{
    return posix;
}

void install(const QString &folder, const QString &name, const QByteArray &body)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    // The shebang line and this execute bit together let the script be started by its name alone.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString systemPath()
{
    return QStringLiteral("/usr/bin:/bin");
}

QByteArray hangingWithChild(const QString &marker)
{
    // `$!` is the id of the sleep just put in the background; `wait` keeps the script alive beside
    // it.
    return "echo 'Flutter 3.24.5'\nsleep 30 &\necho $! > '" + marker.toUtf8() + "'\nwait";
}

// A missing marker, or an id with no entry under /proc, counts as not running.
bool childRuns(const QString &marker)
{
    QFile pid(marker);
    if (!pid.open(QIODevice::ReadOnly))
        return false;
    // A zombie waiting for its parent does not run.
    QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid.readAll().trimmed())));
    return status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
}

} // namespace FakePrograms
