#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// An entry of a patch after which a symbolic link stands in the project.
struct PatchLink {
    // Where the link's target comes from.
    enum class Target {
        stated, // the patch states all of it: `target`
        kept, // the patch keeps what `source` holds (a rename or copy without changes)
        unreadable, // the patch writes it without stating all of it (binary, cut short, missing)
    };

    QString path; // relative to the project folder, as git will write it
    QString source; // the entry's old name: `path` for a change, empty for a new file
    Target how = Target::stated;
    QString target;
    // The patch names no mode for the entry, so git keeps the kind of `source`:
    // the entry is a link only when `source` is one in the project.
    bool ifSourceIsLink = false;

    friend bool operator==(const PatchLink &, const PatchLink &) = default;
};

struct PatchLinks {
    QList<PatchLink> links;
    // False when the patch has more lines or entries than the reader looks at.
    bool complete = true;
};

inline constexpr qsizetype patchLinksMaxLines = 2'000'000;
inline constexpr qsizetype patchLinksMaxEntries = 50'000;

// Reads a patch as `git apply` does (git's diff format, and the traditional one
// for changes of existing files) and gives every entry that leaves a symbolic
// link: created, turned from a file, changed, renamed or copied. Any bytes are
// accepted; what does not read as a patch entry is passed over.
PatchLinks readPatchLinks(QByteArrayView patch);

// Whether the link `path` (relative to the project folder) with `target` may
// lead outside the project: an absolute target, one that climbs above the
// project from the link's own folder, a `..` after a name (which only the disk
// could resolve), no target at all, or a link path that itself leaves.
bool leadsOutsideProject(const QString &path, const QString &target);

// The links of `links` that lead, or may lead, outside `projectFolder`, with the
// targets that the project holds today filled in for those that keep them.
// A link whose target cannot be told is among them, with an empty target.
QList<PatchLink> linksLeavingProject(const PatchLinks &links, const QString &projectFolder);
