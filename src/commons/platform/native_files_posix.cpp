/*
 * Answers a walk's questions with direct POSIX calls on the path's bytes. The functions share no
 * state, and failures come back as values: a default Status, an empty path or the system's error
 * text.
 */
#include "commons/platform/native_files.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

Status brokenLink()
{
    Status status;
    status.link = true;
    return status;
}

} // namespace

Status status(const QByteArray &path)
{
    struct stat found { };
    if (lstat(path.constData(), &found) != 0)
        return {};
    // Taken before the second look-up, which overwrites `found` with the target's data. Only a
    // link needs that look-up; if it fails, the link leads nowhere.
    const bool link = S_ISLNK(found.st_mode);
    if (link && stat(path.constData(), &found) != 0)
        return brokenLink();
    return {link,
            true,
            S_ISDIR(found.st_mode),
            S_ISREG(found.st_mode),
            quint32(found.st_mode & 07777),
            qint64(found.st_mtim.tv_sec),
            qint64(found.st_size),
            {quint64(found.st_dev), quint64(found.st_ino)}};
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
        // Stopping early is no error: the result is empty, as after a full pass.
        if (!each(QByteArray(found->d_name)))
            break;
    }
    closedir(stream);
    return {};
}

QString readPart(const QByteArray &path, qint64 offset, char *data, qint64 length, qint64 &done)
{
    done = 0;
    const int file = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return QString::fromLocal8Bit(strerror(errno));
    QString error;
    while (done < length) {
        // One read may return less than asked, so the next continues behind it: with length 100
        // and 60 bytes got, it asks for 40 at offset + 60.
        const ssize_t got = pread(file, data + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = QString::fromLocal8Bit(strerror(errno));
        // Zero means the file ended: the loop stops with no error and `done` below `length`. After
        // a failure, `done` still counts the bytes read before it.
        if (got <= 0)
            break;
        done += got;
    }
    close(file);
    return error;
}

} // namespace NativeFiles
