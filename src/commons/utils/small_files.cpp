/*
 * Reads small files whole within a size limit and replaces them through FileReplacement. Both
 * report failure as text, where an empty text means success.
 */
#include "commons/utils/small_files.h"

#include "commons/utils/file_replacement.h"

#include <QFile>
#include <QFileInfo>

bool fileEntryExists(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() && !entry.isDir();
}

SmallFileContent readSmallFile(const QString &path, qint64 limit)
{
    // Checked before opening, because opening a pipe can block.
    if (!QFileInfo(path).isFile())
        return {{}, QStringLiteral("%1 is not a regular file").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    // One byte more than allowed tells a file of exactly `limit` bytes from a larger one.
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    if (bytes.size() > limit)
        return {{}, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit)};
    return {std::move(bytes), {}};
}

QString replaceFile(const QString &path, const QByteArray &content, std::optional<QFileDevice::Permissions> permissions)
{
    FileReplacement file(path, permissions);
    // Stops at the first step that fails, so commit() never runs after an incomplete write.
    if (!file.open() || !file.write(content) || !file.commit())
        return file.errorString();
    return {};
}
