/*
 * Packs and unpacks project archives with libzip and simulates a user's edit to a project. For the
 * edit, the upload is unpacked into a temporary folder and committed to a new git repository, so
 * that the difference after the change is exactly the patch. The changed folder is then zipped
 * without its repository. Each step reports failure as false and ends the work, and the temporary
 * folders vanish on return.
 */
#include "project_changes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>

namespace {

// Discarding closes the archive without writing, which suits the archives here that are opened for
// reading only.
struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipPointer = std::unique_ptr<zip_t, ZipCloser>;

// Entries that would land outside the folder are skipped.
bool isSafeEntry(const QString &name)
{
    // The check is by path segment: "lib/../x" is skipped, "notes..txt" is not. A name libzip
    // cannot give arrives as an empty string and is skipped too.
    return !name.isEmpty() && !QDir::isAbsolutePath(name) && !name.split(u'/').contains(QStringLiteral(".."));
}

// Stops at the first entry that fails and leaves the files written so far, so the target should be
// a folder that can be thrown away.
bool extract(const QString &archivePath, const QDir &target)
{
    int error = 0;
    ZipPointer archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), index, 0));
        // Folder entries are passed over because parents are created from the file paths; empty
        // folders are therefore lost.
        if (!isSafeEntry(name) || name.endsWith(u'/'))
            continue;
        zip_file_t *entry = zip_fopen_index(archive.get(), index, 0);
        if (!entry)
            return false;
        const QString path = target.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        bool ok = file.open(QIODevice::WriteOnly);
        char buffer[65536];
        zip_int64_t read = 0;
        while (ok && (read = zip_fread(entry, buffer, sizeof buffer)) > 0)
            ok = file.write(buffer, read) == read;
        zip_fclose(entry);
        // The loop ends on the end of the entry (0), a read error (below 0) or a short write (ok
        // is false); only the first is success.
        if (!ok || read < 0)
            return false;
    }
    return true;
}

// libzip reads the added files only in zip_close, so they must stay in place and unchanged until
// then.
bool zipFolder(const QDir &folder, const QString &archivePath)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // Hidden files are asked for explicitly; without that flag .tarnix would be missing on
    // Unix-like systems.
    QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = folder.relativeFilePath(path);
        // The slash matters: the repository is left out, but .gitignore stays in.
        if (name.startsWith(QStringLiteral(".git/")))
            continue;
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns a source only once it has been added; until then it must be freed
            // here.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

bool git(const QDir &folder, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder.path());
    // Name and mail are passed on the command line so that the commit works for a user without git
    // settings. Line ending conversion and signing are off so that such settings cannot alter the
    // patch or stop the commit.
    process.start(QStringLiteral("git"), QStringList{"-c", "user.name=Tarnix", "-c", "user.email=builds@tarnix.local",
                                                     "-c", "commit.gpgsign=false", "-c", "core.autocrlf=false"}
                                             + arguments);
    // Also false when git cannot be started or runs longer than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// The change a user typically makes on the machine: iOS settings in the project.
void changeProject(const QDir &project)
{
    QFile pubspec(project.filePath(QStringLiteral("pubspec.yaml")));
    // Opening for appending would create a missing file, hence the test for existence first.
    if (pubspec.exists() && pubspec.open(QIODevice::Append)) {
        pubspec.write("\n# iOS signing configured on a Tarnix machine.\n");
        return;
    }
    project.mkpath(QStringLiteral("ios/Flutter"));
    QFile settings(project.filePath(QStringLiteral("ios/Flutter/Tarnix.xcconfig")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("// Configured on a Tarnix machine.\nCODE_SIGN_STYLE = Automatic\n");
}

} // namespace

bool isReadableZip(const QString &path)
{
    int error = 0;
    ZipPointer archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    return archive != nullptr;
}

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &files)
{
    QTemporaryDir folder;
    for (const auto &[name, content] : files) {
        const QString filePath = QDir(folder.path()).filePath(name);
        QDir().mkpath(QFileInfo(filePath).path());
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
    }
    // The temporary folder lives until this call has returned, which zipFolder relies on.
    return zipFolder(QDir(folder.path()), path);
}

bool makeProjectChanges(const QString &sourceZip, const QString &resultFolder)
{
    QTemporaryDir work;
    const QDir project(work.path());
    if (!work.isValid() || !extract(sourceZip, project))
        return false;
    // An upload without files would make the commit fail, and with it the base for the diff, if
    // --allow-empty were not given.
    if (!git(project, {"init", "-q"}) || !git(project, {"add", "-A"})
        || !git(project, {"commit", "-q", "--allow-empty", "-m", "Uploaded project"}))
        return false;
    changeProject(project);
    QByteArray patch;
    // Staging first brings new files such as Tarnix.xcconfig into the diff, which leaves out
    // untracked ones.
    if (!git(project, {"add", "-A"}) || !git(project, {"diff", "--cached", "--binary", "--no-color"}, &patch))
        return false;

    QDir().mkpath(resultFolder);
    QFile patchFile(QDir(resultFolder).filePath(QStringLiteral("tarnix.patch")));
    if (!patchFile.open(QIODevice::WriteOnly) || patchFile.write(patch) != patch.size())
        return false;
    return zipFolder(project, QDir(resultFolder).filePath(QStringLiteral("source.zip")));
}
