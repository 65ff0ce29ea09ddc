#include "commons/utils/file_replacement.h"

#include <QFileInfo>

#include <filesystem>

FileReplacement::FileReplacement(QString path, std::optional<QFileDevice::Permissions> permissions)
    : m_path(std::move(path))
    , m_permissions(permissions)
    , m_temporary(QFileInfo(m_path).absoluteFilePath() + QStringLiteral(".XXXXXX"))
{
}

bool FileReplacement::open()
{
    return m_temporary.open() || fail(m_temporary.errorString());
}

bool FileReplacement::write(QByteArrayView piece)
{
    return m_temporary.write(piece.data(), piece.size()) == piece.size() || fail(m_temporary.errorString());
}

bool FileReplacement::commit()
{
    if (!m_temporary.flush())
        return fail(m_temporary.errorString());
    const QFileInfo target(m_path);
    // Unless given, a regular file keeps its permissions; a new file (or one replacing a link) gets the usual ones.
    const QFileDevice::Permissions permissions =
        m_permissions ? *m_permissions
        : target.isFile() && !target.isSymLink()
            ? target.permissions()
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    m_temporary.setPermissions(permissions);
    m_temporary.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(m_temporary.fileName().toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), error);
    if (error)
        return fail(QString::fromStdString(error.message()));
    m_temporary.setAutoRemove(false);
    return true;
}

bool FileReplacement::fail(const QString &reason)
{
    m_error = reason;
    return false;
}
