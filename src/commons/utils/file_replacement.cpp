/*
 * Writes new content beside the target and swaps it in with a rename at the end. open(), write()
 * and commit() run in that order, each passing its failure through fail(), which keeps the reason
 * and returns false. commit() gives the temporary file away, so the object serves for one
 * replacement.
 */
#include "commons/utils/file_replacement.h"

#include "commons/platform/file_rename.h"

#include <QFile>
#include <QFileInfo>

std::optional<QString> moveIntoPlace(std::unique_ptr<QTemporaryFile> temporary, const QString &path)
{
    // The name is read first because the object that knows it is destroyed below.
    const QString written = temporary->fileName();
    // Otherwise destroying the object would delete the file before it could be moved.
    temporary->setAutoRemove(false);
    temporary.reset();
    const std::optional<QString> error = renameOver(written, path);
    if (error)
        QFile::remove(written);
    return error;
}

FileReplacement::FileReplacement(QString path, std::optional<QFileDevice::Permissions> permissions)
    : m_path(std::move(path))
    , m_permissions(permissions)
    , m_temporary(std::make_unique<QTemporaryFile>(QFileInfo(m_path).absoluteFilePath() + QStringLiteral(".XXXXXX")))
{
}

bool FileReplacement::open()
{
    return m_temporary->open() || fail(m_temporary->errorString());
}

bool FileReplacement::write(QByteArrayView piece)
{
    return m_temporary->write(piece.data(), piece.size()) == piece.size() || fail(m_temporary->errorString());
}

bool FileReplacement::commit()
{
    // Buffered bytes may fail only here, so this comes before the old file is replaced.
    if (!m_temporary->flush())
        return fail(m_temporary->errorString());
    const QFileInfo target(m_path);
    // Unless given, a regular file keeps its permissions; a new file (or one replacing a link) gets the usual ones.
    const QFileDevice::Permissions permissions =
        m_permissions ? *m_permissions
        : target.isFile() && !target.isSymLink()
            ? target.permissions()
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Set before the move, so the file has its final permissions when it appears under the target
    // name.
    m_temporary->setPermissions(permissions);
    if (const auto error = moveIntoPlace(std::move(m_temporary), m_path))
        return fail(*error);
    return true;
}

bool FileReplacement::fail(const QString &reason)
{
    m_error = reason;
    return false;
}
