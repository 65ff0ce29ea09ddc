#pragma once

#include "builds/archive/ignore_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// One entry of the archive: a directory below a top-level directory, or a file.
struct ArchiveItem {
    QString name; // the name inside the archive: "/"-separated, directories end with "/"
    QString path; // where it is read from
    bool directory = false;
    quint32 permissions = 0; // the mode's permission bits
    qint64 modified = 0; // seconds since the epoch
    qint64 size = 0; // bytes; 0 for directories
};

// A top-level entry that stays out of the archive, and why.
struct LeftOutEntry {
    QString name;
    // The pattern that left it out; none for an entry that is neither a file nor a
    // directory, such as a broken link.
    std::optional<IgnorePattern> rule;
};

// A link among the packed entries that leads out of the project folder.
struct OutsideLink {
    QString name; // inside the archive
    QString target; // the resolved path it leads to
};

// What packing a project folder takes in and leaves out; also what the start form shows
// before a build starts.
struct ProjectListing {
    QStringList packed; // names of the packed top-level entries, in archive order
    QList<LeftOutEntry> leftOut;
    qint64 totalBytes = 0; // the size on disk of every packed file
    QList<OutsideLink> outsideLinks;
    QStringList secretFiles; // archive names of packed files that look like keys or credentials
    // Archive names of links to a directory that the walk lists elsewhere (a loop back up, or
    // a second way to the same directory): they are skipped, so each directory travels once.
    QStringList skippedRepeats;
    QList<ArchiveItem> items; // every entry of the archive, in order
    QString error; // set when part of the project, or its ignore file, could not be read
    // Set to the entry limit when the walk read more entries than that and stopped there:
    // what was listed is not the whole project (`error` says so too), and `items` is left
    // empty.
    std::optional<qint64> tooManyEntries;
};

struct ListingOptions {
    // The most directory entries one walk reads.
    qint64 entryLimit = 1'000'000;
    // Checked before every entry; once set, the walk stops and gives no listing.
    const std::atomic_bool *cancelled = nullptr;
};

// Lists the folder as packing sees it: its top-level entries in name order, each
// directory followed recursively and through links. Top-level entries matching `rules`
// (the fixed patterns are appended) are left out; nothing below them is filtered.
// Each real directory is listed once: under its own path when that is packed, otherwise
// under the first link that reaches it; links are followed once the project's own
// directories are listed, and the entries keep the order of a walk by name. None when
// cancelled.
std::optional<ProjectListing> listProject(const QString &folder, const IgnoreRules &rules,
                                          const ListingOptions &options = {});
