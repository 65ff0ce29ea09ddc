#include "archive_reader.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <zip.h>

#include <memory>

namespace {

constexpr zip_uint16_t extendedTimestampId = 0x5455;

qint64 exactModified(zip_t *archive, zip_uint64_t index)
{
    zip_uint16_t length = 0;
    const zip_uint8_t *field =
        zip_file_extra_field_get_by_id(archive, index, extendedTimestampId, 0, &length, ZIP_FL_LOCAL);
    if (!field || length < 5 || !(field[0] & 1))
        return -1;
    return qFromLittleEndian<qint32>(field + 1);
}

QByteArray contentOf(zip_t *archive, zip_uint64_t index, QString *error)
{
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, index, 0), &zip_fclose);
    QByteArray content;
    if (!file) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return content;
    }
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    while ((read = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
        content.append(buffer, qsizetype(read));
    if (read < 0)
        *error = QString::fromUtf8(zip_file_strerror(file.get()));
    return content;
}

} // namespace

QList<ReadEntry> readArchive(const QString &path, QString *error)
{
    QString ignored;
    QString &failure = error ? *error : ignored;
    int openError = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError), &zip_discard);
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        failure = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return {};
    }
    QList<ReadEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count && failure.isEmpty(); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), zip_uint64_t(index), 0, &system, &attributes);
        ReadEntry entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.mode = attributes >> 16;
        entry.modified = exactModified(archive.get(), zip_uint64_t(index));
        entry.dosModified = stat.mtime;
        entry.method = stat.comp_method;
        entry.compressedSize = qint64(stat.comp_size);
        entry.content = contentOf(archive.get(), zip_uint64_t(index), &failure);
        entries.append(entry);
    }
    return entries;
}

QStringList entryNames(const QList<ReadEntry> &entries)
{
    QStringList names;
    for (const ReadEntry &entry : entries)
        names.append(entry.name);
    return names;
}

bool unzipTests(const QString &path)
{
    // A second opinion besides libzip's, where the system has the program (Windows has none).
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    return unzip.isEmpty() || QProcess::execute(unzip, {QStringLiteral("-tqq"), path}) == 0;
}
