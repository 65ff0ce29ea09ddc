#include "builds/archive/project_listing.h"

#include "commons/platform/file_identity.h"
#include "commons/platform/native_files.h"

#include <QSet>

#include <algorithm>

namespace {

using NativeFiles::canonicalPath;
using NativeFiles::decodeName;
using NativeFiles::encodeName;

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
    NativeFiles::Status status;

    bool isDirectory() const { return status.exists && status.directory; }
    bool isFile() const { return status.exists && status.regularFile; }
};

// Sorts like a walk by name: directory by directory, a directory's entry before its content.
QByteArray walkOrderKey(const QString &archiveName)
{
    QByteArray key = encodeName(archiveName);
    key.replace('/', '\0');
    return key;
}

class ProjectWalker {
public:
    ProjectWalker(const QString &folder, const ListingOptions &options, ProjectListing &listing)
        : m_root(encodeName(folder))
        , m_canonicalRoot(canonicalPath(m_root))
        , m_options(options)
        , m_listing(listing)
    {
        // Packing replaces the earlier archive; a link to it is no content of the project.
        const QByteArray earlierArchive = m_root + "/.app.zip";
        if (!NativeFiles::isLink(earlierArchive) && NativeFiles::status(earlierArchive).regularFile)
            m_earlierArchive = fileIdentity(decodeName(earlierArchive));
    }

    // False when cancelled.
    bool walk(const IgnoreRules &rules)
    {
        if (const std::optional<FileIdentity> root = fileIdentity(decodeName(m_root)))
            m_listed.insert(*root);
        for (const Entry &entry : entriesOf(m_root, QString())) {
            if (stopped())
                break;
            const IgnorePattern *rule = entry.isDirectory() ? rules.directoryRuleFor(entry.name)
                                        : entry.isFile()    ? rules.fileRuleFor(entry.name)
                                                            : nullptr;
            if (rule || !(entry.isDirectory() || entry.isFile())) {
                m_listing.leftOut.append({entry.name, rule ? std::optional(*rule) : std::nullopt});
                continue;
            }
            if (entry.isDirectory() && entry.isLink) {
                m_links.append({entry, entry.name, true});
                continue;
            }
            if (entry.isDirectory() && !claim(entry, entry.name))
                continue;
            m_listing.packed.append(entry.name);
            add(entry, entry.name);
        }
        followLinks();
        return finish();
    }

private:
    // A link to a directory, followed once the directories of the project are listed.
    struct Link {
        Entry entry;
        QString archiveName;
        bool topLevel = false;
    };

    void add(const Entry &entry, const QString &archiveName)
    {
        if (entry.isLink)
            noteLink(entry, archiveName);
        if (entry.isDirectory()) {
            addContent(entry.path, archiveName + u'/');
        } else if (!m_earlierArchive || fileIdentity(decodeName(entry.path)) != m_earlierArchive) {
            m_listing.items.append(item(entry, archiveName));
            m_listing.totalBytes += entry.status.size;
            if (looksLikeSecret(entry.name))
                m_listing.secretFiles.append(archiveName);
        }
    }

    // Everything below a packed directory, unfiltered.
    void addContent(const QByteArray &directory, const QString &prefix)
    {
        for (const Entry &entry : entriesOf(directory, prefix)) {
            if (stopped())
                return;
            const QString name = prefix + entry.name;
            if (entry.isDirectory() && entry.isLink) {
                m_links.append({entry, name, false});
            } else if (entry.isDirectory()) {
                if (claim(entry, name)) {
                    m_listing.items.append(item(entry, name + u'/'));
                    add(entry, name);
                }
            } else if (entry.isFile()) {
                add(entry, name);
            }
        }
    }

    // A directory reached through a link travels under that name only when the walk did not
    // list it under its own path, nor through an earlier link.
    void followLinks()
    {
        for (qsizetype index = 0; index < m_links.size() && !stopped(); ++index) {
            const Link link = m_links.at(index); // following it may add links
            if (!claim(link.entry, link.archiveName))
                continue;
            if (link.topLevel)
                m_listing.packed.append(link.archiveName);
            else
                m_listing.items.append(item(link.entry, link.archiveName + u'/'));
            add(link.entry, link.archiveName);
        }
    }

    // Whether the directory is listed here: not when this walk lists it already (its name
    // then goes to the skipped ones), nor when it went away meanwhile.
    bool claim(const Entry &directory, const QString &archiveName)
    {
        const std::optional<FileIdentity> identity = fileIdentity(decodeName(directory.path));
        if (!identity)
            return false;
        if (m_listed.contains(*identity)) {
            m_listing.skippedRepeats.append(archiveName);
            return false;
        }
        m_listed.insert(*identity);
        return true;
    }

    bool stopped() const { return m_listing.tooManyEntries || (m_options.cancelled && m_options.cancelled->load()); }

    bool finish()
    {
        if (m_options.cancelled && m_options.cancelled->load())
            return false;
        if (m_listing.tooManyEntries) {
            m_listing.items.clear(); // never packed, and it may be large
        } else if (!m_links.isEmpty()) {
            restoreWalkOrder();
        }
        return true;
    }

    // Links were followed last; their entries go where a walk by name meets them.
    void restoreWalkOrder()
    {
        QList<std::pair<QByteArray, qsizetype>> keys;
        keys.reserve(m_listing.items.size());
        for (qsizetype index = 0; index < m_listing.items.size(); ++index)
            keys.append({walkOrderKey(m_listing.items.at(index).name), index});
        std::sort(keys.begin(), keys.end());
        QList<ArchiveItem> items;
        items.reserve(keys.size());
        for (const auto &key : keys)
            items.append(std::move(m_listing.items[key.second]));
        m_listing.items = std::move(items);
        std::sort(m_listing.packed.begin(), m_listing.packed.end(),
                  [](const QString &a, const QString &b) { return encodeName(a) < encodeName(b); });
    }

    // The entries of a directory in byte order of their names, so archives are reproducible.
    QList<Entry> entriesOf(const QByteArray &directory, const QString &archiveName)
    {
        QList<QByteArray> names;
        const QString error = NativeFiles::readNames(directory, [&](const QByteArray &name) {
            if (++m_entriesRead > m_options.entryLimit)
                stopAtLimit();
            if (stopped())
                return false;
            names.append(name);
            return true;
        });
        if (!error.isEmpty())
            fail(archiveName, error);
        if (stopped())
            return {};
        std::sort(names.begin(), names.end());

        QList<Entry> entries;
        entries.reserve(names.size());
        for (const QByteArray &name : names) {
            if (stopped())
                return {};
            Entry entry;
            entry.name = decodeName(name);
            entry.path = directory + '/' + name;
            entry.isLink = NativeFiles::isLink(entry.path);
            entry.status = NativeFiles::status(entry.path);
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
                decodeName(entry.path),
                directory,
                entry.status.permissions,
                entry.status.modified,
                directory ? 0 : entry.status.size};
    }

    void stopAtLimit()
    {
        m_listing.tooManyEntries = m_options.entryLimit;
        if (m_listing.error.isEmpty())
            m_listing.error = QStringLiteral("Listing stopped after %1 entries").arg(m_options.entryLimit);
    }

    void fail(const QString &archiveName, const QString &reason)
    {
        if (m_listing.error.isEmpty()) {
            const QString what = archiveName.isEmpty() ? QStringLiteral("the project folder")
                                                       : QStringLiteral("\"%1\"").arg(archiveName);
            m_listing.error =
                QStringLiteral("Could not read %1: %2").arg(what, reason);
        }
    }

    QByteArray m_root;
    QString m_canonicalRoot;
    const ListingOptions &m_options;
    ProjectListing &m_listing;
    std::optional<FileIdentity> m_earlierArchive;
    QSet<FileIdentity> m_listed; // the directories this walk lists
    QList<Link> m_links;
    qint64 m_entriesRead = 0;
};

} // namespace

std::optional<ProjectListing> listProject(const QString &folder, const IgnoreRules &rules,
                                          const ListingOptions &options)
{
    ProjectListing listing;
    if (!ProjectWalker(folder, options, listing).walk(rules.withFixedPatterns()))
        return std::nullopt;
    if (listing.error.isEmpty())
        listing.error = rules.error;
    return listing;
}
