#include "builds/rustdesk_launcher.h"

#include "commons/dev_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace RustdeskLauncher {

QString executablePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("assets/rustdesk-windows/rustdesk-1.2.4-x86_64.exe"));
}

bool start(const BuildConnectModel &model, const QString &relayHost)
{
    const QString path = executablePath();
    if (!QFileInfo::exists(path)) {
        devLog(path + QStringLiteral(" does not exists"));
        return false;
    }
    QProcess rustdesk;
    rustdesk.setProgram(path);
    rustdesk.setArguments({QStringLiteral("--connect"), model.rustdeskId, QStringLiteral("--password"),
                           model.rustdeskPassword, QStringLiteral("--relay"), relayHost});
    // Its own folder, never the project: a cloned project could plant a library
    // there for the program to load.
    rustdesk.setWorkingDirectory(QFileInfo(path).absolutePath());
    // RustDesk keeps running as the user works on the machine, beyond this client.
    if (!rustdesk.startDetached()) {
        devLog(QStringLiteral("Error: Failed to run rustdesk-windows: ") + rustdesk.errorString());
        return false;
    }
    return true;
}

} // namespace RustdeskLauncher
