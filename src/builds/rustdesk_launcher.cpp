#include "builds/rustdesk_launcher.h"

#include "commons/dev_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

// A value that RustDesk could read as an option of its own, or that control
// characters could cut into several, is not given to it.
bool isPlainArgument(const QString &value)
{
    return !value.startsWith(u'-')
           && std::none_of(value.begin(), value.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

namespace RustdeskLauncher {

QString executablePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("assets/rustdesk-windows/rustdesk-1.2.4-x86_64.exe"));
}

bool start(const BuildConnectModel &model, const QString &relayHost, const QString &executable)
{
    if (!isPlainArgument(model.rustdeskId) || !isPlainArgument(model.rustdeskPassword)) {
        devWarning(QStringLiteral("RustDesk not started: the ID or password from the service is not a plain value"));
        return false;
    }
    if (!QFileInfo::exists(executable)) {
        devLog(executable + QStringLiteral(" does not exists"));
        return false;
    }
    QProcess rustdesk;
    rustdesk.setProgram(executable);
    rustdesk.setArguments({QStringLiteral("--connect"), model.rustdeskId, QStringLiteral("--password"),
                           model.rustdeskPassword, QStringLiteral("--relay"), relayHost});
    // Its own folder, never the project: a cloned project could plant a library
    // there for the program to load.
    rustdesk.setWorkingDirectory(QFileInfo(executable).absolutePath());
    // RustDesk keeps running as the user works on the machine, beyond this client.
    if (!rustdesk.startDetached()) {
        devLog(QStringLiteral("Error: Failed to run rustdesk-windows: ") + rustdesk.errorString());
        return false;
    }
    return true;
}

} // namespace RustdeskLauncher
