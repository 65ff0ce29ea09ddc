#include "file_commit.h"

#include <cstdio>
#include <unistd.h>

bool flushToDisk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool replaceFile(const QString &from, const QString &to)
{
    // rename(2) replaces an existing file atomically, which QFile::rename does not.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
