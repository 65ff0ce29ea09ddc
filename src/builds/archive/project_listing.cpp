/*
 * Walks a project folder depth first and turns it into archive items, noting on the way what stays
 * out, which links leave the folder and which files look like secrets. The rules apply to the top
 * level only; below it the walk recurses without them. Directory contents are cached by file
 * identity, so a folder reached by several paths is read once, while the list of ancestors catches
 * loops. Cancelling and the entry limit both end the walk through the same check, whereas a read
 * error is recorded and the walk goes on. Name clashes are worked out last, from the finished
 * items.
 */
#include "builds/archive/project_listing.h"

#include "commons/platform/file_identity.h"
#include "commons/platform/native_files.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

using NativeFiles::decodeName;

// Judges by name alone, ignoring case: "Release.JKS" matches by its suffix, while ".env" has to be
// the whole name.
bool looksLikeSecret(const QString &fileName)
{
    static const QStringList suffixes{".p8", ".p12", ".jks", ".keystore", ".pem"};
    static const QStringList names{".env", "key.properties"};
    return names.contains(fileName, Qt::CaseInsensitive)
           || std::any_of(suffixes.begin(), suffixes.end(),
                          [&](const QString &suffix) { return fileName.endsWith(suffix, Qt::CaseInsensitive); });
}

// One entry of a real directory, read once and met again under every path that leads there.
struct Entry {
    QString name;
    QString path; // where it was read; the items of every path that leads here share this text
    QByteArray nativePath; // a directory's, to read it
    NativeFiles::Status status;
    QString linkTarget; // a link's resolved path

    bool isDirectory() const { return status.exists && status.directory; }
    bool isFile() const { return status.exists && status.regularFile; }
};

// A directory on the way from the project folder to the entries being walked.
struct Ancestor {
    FileIdentity identity;
    QString archiveName; // with its final "/"; empty for the project folder
};

class ProjectWalker {
public:
    ProjectWalker(const QString &folder, const ListingOptions &options, ProjectListing &listing)
        : m_root(NativeFiles::encodeName(folder))
        , m_canonicalRoot(NativeFiles::canonicalPath(m_root))
        , m_options(options)
        , m_listing(listing)
    {
        // Packing replaces the earlier archive; a link to it is no content of the project.
        const NativeFiles::Status earlierArchive = NativeFiles::status(m_root + "/.app.zip");
        // Stays unset when there is no such regular file, and then addFile compares nothing.
        if (!earlierArchive.link && earlierArchive.regularFile)
            m_earlierArchive = earlierArchive.identity;
    }

    // False when cancelled.
    bool walk(const IgnoreRules &rules)
    {
        Entry root;
        root.path = decodeName(m_root);
        root.nativePath = m_root;
        root.status = NativeFiles::status(m_root);
        const QList<Entry> entries = contentOf(root, QString());
        // With the project folder as the first ancestor, a link back to it counts as a loop.
        m_ancestors.append({root.status.identity, QString()});
        for (const Entry &entry : entries) {
            if (stopped())
                break;
            // Each kind is matched against its own patterns. An entry that is neither file nor
            // directory gets no rule, but the next test still leaves it out.
            const IgnorePattern *rule = entry.isDirectory() ? rules.directoryRuleFor(entry.name)
                                        : entry.isFile()    ? rules.fileRuleFor(entry.name)
                                                            : nullptr;
            if (rule || !(entry.isDirectory() || entry.isFile())) {
                m_listing.leftOut.append({entry.name, rule ? std::optional(*rule) : std::nullopt, std::nullopt});
                continue;
            }
            // Tested before the name is added to `packed`, so a loop is reported only as left out.
            if (entry.isDirectory() && leavesOutLoop(entry, entry.name))
                continue;
            m_listing.packed.append(entry.name);
            if (entry.status.link)
                noteLink(entry, entry.name);
            // A top-level directory has no entry of its own.
            if (entry.isDirectory())
                addContent(entry, entry.name + u'/');
            else
                addFile(entry, entry.name);
        }
        return finish();
    }

private:
    // Everything below a packed directory, loops aside.
    void addContent(const Entry &directory, const QString &prefix)
    {
        const QList<Entry> entries = contentOf(directory, prefix);
        // The directory is an ancestor only while its entries are walked. Two sibling links to one
        // folder are therefore both packed; only a way back up is a loop. Leave the loop below
        // with break, not return, or the ancestor would stay behind.
        m_ancestors.append({directory.status.identity, prefix});
        for (const Entry &entry : entries) {
            if (stopped())
                break;
            if (entry.isDirectory()) {
                // The directory's entry and the prefix of its content: one text.
                const QString name = prefix + entry.name + u'/';
                if (leavesOutLoop(entry, name.chopped(1)))
                    continue;
                if (entry.status.link)
                    noteLink(entry, name.chopped(1));
                // Added before its content, so a directory precedes what it holds and an empty one
                // still gets an entry.
                m_listing.items.append(item(entry, name));
                addContent(entry, name);
            } else if (entry.isFile()) {
                const QString name = prefix + entry.name;
                if (entry.status.link)
                    noteLink(entry, name);
                addFile(entry, name);
            }
        }
        m_ancestors.removeLast();
    }

    void addFile(const Entry &file, const QString &archiveName)
    {
        // Compared by identity, not by name, so the archive is also recognised through a link with
        // another name.
        if (m_earlierArchive && file.status.identity == *m_earlierArchive)
            return;
        m_listing.items.append(item(file, archiveName));
        // A file reached under two paths counts twice, as it is packed twice.
        m_listing.totalBytes += file.status.size;
        if (looksLikeSecret(file.name))
            m_listing.secretFiles.append(archiveName);
    }

    // A directory that holds the way to itself would be followed without end.
    bool leavesOutLoop(const Entry &directory, const QString &archiveName)
    {
        const auto ancestor = std::find_if(m_ancestors.cbegin(), m_ancestors.cend(), [&](const Ancestor &ancestor) {
            return ancestor.identity == directory.status.identity;
        });
        if (ancestor == m_ancestors.cend())
            return false;
        // For "lib/src/up" leading back to "lib", this records "lib/" as the place it returns to.
        m_listing.leftOut.append({archiveName, std::nullopt, ancestor->archiveName});
        return true;
    }

    // The entries of a directory, read the first time a path leads there. Every entry counts
    // towards the limit each time it is met.
    QList<Entry> contentOf(const Entry &directory, const QString &archiveName)
    {
        const auto read = m_read.constFind(directory.status.identity);
        // A copy, not a reference into `m_read`: the recursion inserts more directories while the
        // caller still goes through these entries, and a growing hash moves its values. QList
        // shares its data, so the copy is cheap.
        const QList<Entry> entries = read != m_read.cend() ? *read : readDirectory(directory, archiveName);
        if (stopped())
            return {};
        m_entriesMet += entries.size();
        // Catches cached directories, which readDirectory does not count again. With a limit of 5
        // and 3 entries met, a cached directory of 3 makes 6 and stops the walk; one of 2 makes
        // exactly 5 and passes.
        if (m_entriesMet > m_options.entryLimit) {
            stopAtLimit();
            return {};
        }
        return entries;
    }

    // In byte order of their names, so archives are reproducible.
    QList<Entry> readDirectory(const Entry &directory, const QString &archiveName)
    {
        QList<QByteArray> names;
        const QString error = NativeFiles::readNames(directory.nativePath, [&](const QByteArray &name) {
            // Tested before the name is kept, so a huge directory stops here instead of filling
            // memory first. With a limit of 5 and 3 entries met, two names are kept and the third
            // stops the walk.
            if (m_entriesMet + names.size() >= m_options.entryLimit)
                stopAtLimit();
            if (stopped())
                return false;
            names.append(name);
            return true;
        });
        // Only recorded: names read before the failure are still listed.
        if (!error.isEmpty())
            fail(archiveName, error);
        if (stopped())
            return {};
        std::sort(names.begin(), names.end());

        QList<Entry> entries;
        entries.reserve(names.size());
        for (const QByteArray &name : names) {
            // Each entry costs at least one status query, so a cancel has to take effect inside a
            // large directory too.
            if (stopped())
                return {};
            Entry entry;
            entry.nativePath = directory.nativePath + '/' + name;
            entry.status = NativeFiles::status(entry.nativePath);
            entry.name = decodeName(name);
            entry.path = directory.path + u'/' + entry.name;
            if (entry.status.link)
                entry.linkTarget = NativeFiles::canonicalPath(entry.nativePath);
            // Only directories are read through this path, so other entries need not keep it in
            // the cache.
            if (!entry.isDirectory())
                entry.nativePath.clear();
            entries.append(std::move(entry));
        }
        // A stopped read never gets here, so no directory cut short by the limit or a cancel is
        // cached. One that failed to read is, and so is not tried again under another path.
        m_read.insert(directory.status.identity, entries);
        return entries;
    }

    void noteLink(const Entry &link, const QString &archiveName)
    {
        const QString &target = link.linkTarget;
        // The prefix ends with "/", so for a project in "/work/app" the target "/work/app-old"
        // counts as outside. The folder itself lacks that "/" and needs its own comparison.
        const bool inside = target == m_canonicalRoot || target.startsWith(m_canonicalRootPrefix);
        if (inside || m_outsideTargets.contains(target))
            return;
        m_outsideTargets.insert(target);
        m_listing.outsideLinks.append({archiveName, target});
    }

    // The name follows the route walked, while the path is where the entry was first read; they
    // differ below a folder that is reached a second time.
    ArchiveItem item(const Entry &entry, const QString &archiveName) const
    {
        const bool directory = entry.isDirectory();
        return {archiveName,
                entry.path,
                directory,
                entry.status.permissions,
                entry.status.modified,
                directory ? 0 : entry.status.size};
    }

    bool stopped() const { return m_listing.tooManyEntries || (m_options.cancelled && m_options.cancelled->load()); }

    bool finish()
    {
        // Cancelling comes before the limit: when both happened, there is no listing at all.
        if (m_options.cancelled && m_options.cancelled->load())
            return false;
        if (m_listing.tooManyEntries)
            m_listing.items.clear(); // never packed, and it may be large
        return true;
    }

    void stopAtLimit()
    {
        // Setting this is also what makes stopped() true and ends the walk.
        m_listing.tooManyEntries = m_options.entryLimit;
        if (m_listing.error.isEmpty())
            m_listing.error = QStringLiteral("Listing stopped after %1 entries").arg(m_options.entryLimit);
    }

    void fail(const QString &archiveName, const QString &reason)
    {
        // The first error is kept; later ones are dropped.
        if (m_listing.error.isEmpty()) {
            const QString what = archiveName.isEmpty() ? QStringLiteral("the project folder")
                                                       : QStringLiteral("\"%1\"").arg(archiveName);
            m_listing.error = QStringLiteral("Could not read %1: %2").arg(what, reason);
        }
    }

    // The order of these members matters: the canonical root is computed from `m_root`, and the
    // prefix from the canonical root.
    QByteArray m_root;
    QString m_canonicalRoot;
    QString m_canonicalRootPrefix = m_canonicalRoot + u'/';
    // Held by reference, so the caller's options and listing must outlive the walker.
    const ListingOptions &m_options;
    ProjectListing &m_listing;
    std::optional<FileIdentity> m_earlierArchive;
    QHash<FileIdentity, QList<Entry>> m_read; // each directory read so far
    QList<Ancestor> m_ancestors;
    QSet<QString> m_outsideTargets; // named already
    qint64 m_entriesMet = 0;
};

QList<CaseClash> caseClashesOf(const QList<ArchiveItem> &items)
{
    QList<CaseClash> clashes;
    QHash<QString, qsizetype> seen;
    seen.reserve(items.size());
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QString &name = items.at(index).name;
        // The Mac's disk compares names case-folded and decomposed.
        const QString key = name.normalized(QString::NormalizationForm_D).toCaseFolded();
        const auto found = seen.constFind(key);
        // The first name keeps its place, so "Readme", "README" and "readme" give two clashes,
        // both with "Readme" as `first`.
        if (found == seen.constEnd())
            seen.insert(key, index);
        else
            clashes.append({items.at(*found).name, name});
    }
    return clashes;
}

} // namespace

std::optional<ProjectListing> listProject(const QString &folder, const IgnoreRules &rules,
                                          const ListingOptions &options)
{
    ProjectListing listing;
    if (!ProjectWalker(folder, options, listing).walk(rules.withFixedPatterns()))
        return std::nullopt;
    // After a stop at the limit the items are empty, so no clashes are reported for a partial
    // listing.
    listing.caseClashes = caseClashesOf(listing.items);
    // An error from the walk takes precedence over one from reading the ignore file.
    if (listing.error.isEmpty())
        listing.error = rules.error;
    return listing;
}
