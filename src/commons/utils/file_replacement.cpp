#include "commons/utils/file_replacement.h"

#include <QFileInfo>

#include <filesystem>

std::optional<QString> renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}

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
    if (const auto error = renameOver(m_temporary.fileName(), m_path))
        return fail(*error);
    m_temporary.setAutoRemove(false);
    return true;
}

bool FileReplacement::fail(const QString &reason)
{
    m_error = reason;
    return false;
}
