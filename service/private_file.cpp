#include "private_file.h"

#include "file_commit.h"

#include <QFile>

bool writePrivateFile(const QString &path, const QByteArray &content)
{
    const QString staging = path + QStringLiteral(".new");
    QFile::remove(staging); // left over by a write that did not finish
    QFile file(staging);
    // Created with its final mode: there is no moment at which others may open it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool written = file.write(content) == content.size() && flushToDisk(file);
    file.close();
    if (written && replaceFile(staging, path))
        return true;
    QFile::remove(staging);
    return false;
}
