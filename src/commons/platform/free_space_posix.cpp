#include "commons/platform/free_space.h"

#include <QFile>

#include <sys/statvfs.h>

std::optional<qint64> freeSpace(const QString &folder)
{
    struct statvfs disk { };
    if (statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return std::nullopt;
    // The blocks left to an unprivileged user, not those kept for the superuser.
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}
