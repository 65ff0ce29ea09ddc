#include "private_file.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

bool writePrivateFile(const QString &path, const QByteArray &content)
{
    const QString staging = path + QStringLiteral(".new");
    QFile::remove(staging); // left over by a write that did not finish
    QFile file(staging);
    // Created with its final mode: there is no moment at which others may open it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool written = file.write(content) == content.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    // rename(2) replaces an existing file atomically, which QFile::rename does not.
    if (written && std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    QFile::remove(staging);
    return false;
}
