#include "builds/archive/project_listing.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity &) const = default;
};

Identity identityOf(const struct stat &status)
{
    return {status.st_dev, status.st_ino};
}

QString canonicalPath(const QByteArray &path)
{
    char resolved[PATH_MAX];
    return realpath(path.constData(), resolved) ? QFile::decodeName(resolved) : QString();
}

bool looksLikeSecret(const QString &fileName)
{
    static const QStringList suffixes{".p8", ".p12", ".jks", ".keystore", ".pem"};
    static const QStringList names{".env", "key.properties"};
    return names.contains(fileName, Qt::CaseInsensitive)
           || std::any_of(suffixes.begin(), suffixes.end(),
                          [&](const QString &suffix) { return fileName.endsWith(suffix, Qt::CaseInsensitive); });
}

// One directory entry: where it is, and what it is once links are followed.
struct Entry {
    QString name;
    QByteArray path;
    bool isLink = false;
    bool exists = false; // false for a broken link or an entry gone since the directory was read
    struct stat status { };

    bool isDirectory() const { return exists && S_ISDIR(status.st_mode); }
    bool isFile() const { return exists && S_ISREG(status.st_mode); }
};

class ProjectWalker {
public:
    ProjectWalker(const QString &folder, ProjectListing &listing)
        : m_root(QFile::encodeName(folder))
        , m_canonicalRoot(canonicalPath(m_root))
        , m_listing(listing)
    {
        struct stat status { };
        // Packing replaces the earlier archive; a link to it is no content of the project.
        if (lstat((m_root + "/.app.zip").constData(), &status) == 0 && S_ISREG(status.st_mode))
            m_earlierArchive = identityOf(status);
    }

    void walk(const IgnoreRules &rules)
    {
        struct stat rootStatus { };
        if (stat(m_root.constData(), &rootStatus) != 0) {
            fail(QString());
            return;
        }
        QList<Identity> ancestors{identityOf(rootStatus)};
        for (const Entry &entry : entriesOf(m_root, QString())) {
            const IgnorePattern *rule = entry.isDirectory() ? rules.directoryRuleFor(entry.name)
                                        : entry.isFile()    ? rules.fileRuleFor(entry.name)
                                                            : nullptr;
            if (rule || !(entry.isDirectory() || entry.isFile())) {
                m_listing.leftOut.append({entry.name, rule ? std::optional(*rule) : std::nullopt});
                continue;
            }
            if (entry.isDirectory() && ancestors.contains(identityOf(entry.status))) {
                m_listing.skippedLoops.append(entry.name);
                continue;
            }
            m_listing.packed.append(entry.name);
            add(entry, entry.name, ancestors);
        }
    }

private:
    void add(const Entry &entry, const QString &archiveName, QList<Identity> &ancestors)
    {
        if (entry.isLink)
            noteLink(entry, archiveName);
        if (entry.isDirectory()) {
            ancestors.append(identityOf(entry.status));
            addContent(entry.path, archiveName + u'/', ancestors);
            ancestors.removeLast();
        } else if (identityOf(entry.status) != m_earlierArchive) {
            m_listing.items.append(item(entry, archiveName));
            m_listing.totalBytes += entry.status.st_size;
            if (looksLikeSecret(entry.name))
                m_listing.secretFiles.append(archiveName);
        }
    }

    // Everything below a packed directory, unfiltered; only links back to a directory on
    // the way down are skipped, since following them would never end.
    void addContent(const QByteArray &directory, const QString &prefix, QList<Identity> &ancestors)
    {
        for (const Entry &entry : entriesOf(directory, prefix)) {
            if (entry.isDirectory()) {
                const QString name = prefix + entry.name;
                if (ancestors.contains(identityOf(entry.status))) {
                    m_listing.skippedLoops.append(name);
                    continue;
                }
                m_listing.items.append(item(entry, name + u'/'));
                add(entry, name, ancestors);
            } else if (entry.isFile()) {
                add(entry, prefix + entry.name, ancestors);
            }
        }
    }

    // The entries of a directory in byte order of their names, so archives are reproducible.
    QList<Entry> entriesOf(const QByteArray &directory, const QString &archiveName)
    {
        QList<QByteArray> names;
        if (DIR *stream = opendir(directory.constData())) {
            while (const dirent *found = readdir(stream)) {
                if (strcmp(found->d_name, ".") != 0 && strcmp(found->d_name, "..") != 0)
                    names.append(QByteArray(found->d_name));
            }
            closedir(stream);
        } else {
            fail(archiveName);
        }
        std::sort(names.begin(), names.end());

        QList<Entry> entries;
        entries.reserve(names.size());
        for (const QByteArray &name : names) {
            Entry entry;
            entry.name = QFile::decodeName(name);
            entry.path = directory + '/' + name;
            struct stat linkStatus { };
            entry.isLink = lstat(entry.path.constData(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
            entry.exists = stat(entry.path.constData(), &entry.status) == 0;
            entries.append(entry);
        }
        return entries;
    }

    void noteLink(const Entry &link, const QString &archiveName)
    {
        const QString target = canonicalPath(link.path);
        const bool inside = target == m_canonicalRoot || target.startsWith(m_canonicalRoot + u'/');
        if (!inside)
            m_listing.outsideLinks.append({archiveName, target});
    }

    ArchiveItem item(const Entry &entry, const QString &archiveName) const
    {
        const bool directory = entry.isDirectory();
        return {archiveName,
                QFile::decodeName(entry.path),
                directory,
                quint32(entry.status.st_mode & 07777),
                qint64(entry.status.st_mtim.tv_sec),
                directory ? 0 : qint64(entry.status.st_size)};
    }

    void fail(const QString &archiveName)
    {
        if (m_listing.error.isEmpty()) {
            const QString what = archiveName.isEmpty() ? QStringLiteral("the project folder")
                                                       : QStringLiteral("\"%1\"").arg(archiveName);
            m_listing.error =
                QStringLiteral("Could not read %1: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
        }
    }

    QByteArray m_root;
    QString m_canonicalRoot;
    ProjectListing &m_listing;
    std::optional<Identity> m_earlierArchive;
};

} // namespace

ProjectListing listProject(const QString &folder, const IgnoreRules &rules)
{
    ProjectListing listing;
    ProjectWalker(folder, listing).walk(rules.withFixedPatterns());
    return listing;
}
