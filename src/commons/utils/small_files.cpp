#include "commons/utils/small_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

bool fileEntryExists(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() && !entry.isDir();
}

SmallFileContent readSmallFile(const QString &path, qint64 limit)
{
    if (!QFileInfo(path).isFile())
        return {{}, QStringLiteral("%1 is not a regular file").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    if (bytes.size() > limit)
        return {{}, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit)};
    return {std::move(bytes), {}};
}

QString replaceFile(const QString &path, const QByteArray &content)
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temporary.open() || temporary.write(content) != content.size() || !temporary.flush())
        return temporary.errorString();
    // A regular file keeps its permissions; a new file (or one replacing a link) gets the usual ones.
    const QFileDevice::Permissions permissions =
        target.isFile() && !target.isSymLink()
            ? target.permissions()
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    temporary.setPermissions(permissions);
    temporary.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return QString::fromStdString(error.message());
    temporary.setAutoRemove(false);
    return {};
}
