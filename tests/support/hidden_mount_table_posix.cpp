#include "hidden_mount_table.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>

namespace HiddenMountTable {

namespace {

// A user and mount namespace of its own, where an empty file is bound over the
// process's mount table before the command takes the process over (its id, and
// so the table bound, stays the same).
Run runHidden(const QStringList &command)
{
    QTemporaryFile empty;
    if (!empty.open())
        return {-1, "no empty file to show as the mount table"};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("unshare", QStringList{"--user", "--map-root-user", "--mount", "sh", "-c",
                                         "mount --bind \"$0\" /proc/$$/mountinfo && exec \"$@\"", empty.fileName()}
                                 + command);
    if (!process.waitForFinished(120'000))
        return {-1, "unshare did not run: " + process.errorString().toUtf8()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

} // namespace

QString unavailable()
{
    const Run probe = runHidden({"true"});
    return probe.exitCode == 0
               ? QString()
               : "no process with a mount table of its own can be made here: " + QString::fromUtf8(probe.output);
}

Run runTestFunction(const QString &function)
{
    return runHidden({QCoreApplication::applicationFilePath(), function});
}

} // namespace HiddenMountTable
