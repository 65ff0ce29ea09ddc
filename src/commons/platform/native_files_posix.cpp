#include "commons/platform/native_files.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace NativeFiles {

QByteArray encodeName(const QString &path)
{
    return QFile::encodeName(path);
}

QString decodeName(const QByteArray &path)
{
    return QFile::decodeName(path);
}

Status status(const QByteArray &path)
{
    struct stat found { };
    if (stat(path.constData(), &found) != 0)
        return {};
    return {true,
            S_ISDIR(found.st_mode),
            S_ISREG(found.st_mode),
            quint32(found.st_mode & 07777),
            qint64(found.st_mtim.tv_sec),
            qint64(found.st_size)};
}

bool isLink(const QByteArray &path)
{
    struct stat found { };
    return lstat(path.constData(), &found) == 0 && S_ISLNK(found.st_mode);
}

QString canonicalPath(const QByteArray &path)
{
    char resolved[PATH_MAX];
    return realpath(path.constData(), resolved) ? QFile::decodeName(resolved) : QString();
}

QString readNames(const QByteArray &directory, const std::function<bool(const QByteArray &)> &each)
{
    DIR *stream = opendir(directory.constData());
    if (!stream)
        return QString::fromLocal8Bit(strerror(errno));
    while (const dirent *found = readdir(stream)) {
        if (strcmp(found->d_name, ".") == 0 || strcmp(found->d_name, "..") == 0)
            continue;
        if (!each(QByteArray(found->d_name)))
            break;
    }
    closedir(stream);
    return {};
}

} // namespace NativeFiles
