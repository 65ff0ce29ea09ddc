#include "file_times.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

bool setModifiedTime(const QString &path, qint64 seconds)
{
    const timespec times[2]{{0, UTIME_OMIT}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
