#include "project_fixture.h"

#include "file_times.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace {

void setModified(const QString &path, std::optional<qint64> modified)
{
    if (modified && !setModifiedTime(path, *modified))
        qWarning("could not set the modified time of %s", qPrintable(path));
}

void setPermissions(const QString &path, std::optional<quint32> permissions)
{
    if (permissions)
        std::filesystem::permissions(std::filesystem::path(path.toStdU16String()), std::filesystem::perms(*permissions),
                                     std::filesystem::perm_options::replace);
}

} // namespace

ProjectFixture::ProjectFixture(const QString &projectPath, const QString &under)
    : m_root(under.isEmpty() ? QDir::temp().filePath(QStringLiteral("tarnix-fixture-XXXXXX"))
                             : QDir(under).filePath(QStringLiteral("tarnix-fixture-XXXXXX")))
    , m_folder(m_root.filePath(projectPath))
{
    QDir().mkpath(m_folder);
}

QStringList ProjectFixture::topLevelNames() const
{
    return QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void ProjectFixture::writeFile(const QString &path, const QByteArray &content, std::optional<quint32> permissions,
                               std::optional<qint64> modified)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    file.close();
    setPermissions(path, permissions);
    setModified(path, modified);
}

void ProjectFixture::makeDirectory(const QString &path, std::optional<quint32> permissions,
                                   std::optional<qint64> modified)
{
    QDir().mkpath(path);
    setPermissions(path, permissions);
    setModified(path, modified);
}

void ProjectFixture::makeLink(const QString &path, const QString &target)
{
    QDir().mkpath(QFileInfo(path).path());
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::path(target.toStdU16String()),
                                    std::filesystem::path(path.toStdU16String()), error);
}

void ProjectFixture::makeLinkBomb(const QString &path, int levels)
{
    for (int level = 0; level < levels; ++level) {
        const QString next = QStringLiteral("../%1").arg(level + 1);
        makeLink(QStringLiteral("%1/%2/a").arg(path).arg(level), next);
        makeLink(QStringLiteral("%1/%2/b").arg(path).arg(level), next);
    }
    writeFile(QStringLiteral("%1/%2/leaf.txt").arg(path).arg(levels), "leaf");
}

QByteArray ProjectFixture::randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype index = size / 4 * 4; index < size; ++index)
        bytes[index] = char(generator.generate());
    return bytes;
}

QByteArray ProjectFixture::text(qsizetype size)
{
    static const QByteArray line = "  Widget build(BuildContext context) => const Text('Tarnix');\n";
    QByteArray text;
    text.reserve(size);
    for (int number = 0; text.size() < size; ++number)
        text += "// " + QByteArray::number(number) + line;
    text.truncate(size);
    return text;
}
