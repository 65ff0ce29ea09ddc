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

// An entry that stays out of the archive, and why: a top-level entry that a pattern leaves
// out or that is neither a file nor a directory, or, at any depth, a directory that leads
// back to one that holds it (a loop).
struct LeftOutEntry {
    QString name;
    // The pattern that left it out; none for the other reasons.
    std::optional<IgnorePattern> rule;
    // For a loop: the archive name of the directory it leads back to ("lib/"), empty for the
    // project folder itself.
    std::optional<QString> loopBackTo;
};

// A link among the packed entries that leads out of the project folder; each place outside
// is named once, under the first link that reaches it.
struct OutsideLink {
    QString name; // inside the archive
    QString target; // the resolved path it leads to
};

// Two entries whose names the Mac's disk takes for one: alike but for case, or for how
// their accents are composed.
struct CaseClash {
    QString first;
    QString second;
};

// What packing a project folder takes in and leaves out; also what the start form shows
// before a build starts.
struct ProjectListing {
    QStringList packed; // names of the packed top-level entries, in archive order
    QList<LeftOutEntry> leftOut;
    qint64 totalBytes = 0; // the size on disk of every packed file
    QList<OutsideLink> outsideLinks;
    QStringList secretFiles; // archive names of packed files that look like keys or credentials
    // Entries that would land on one another on the Mac, in archive order: unpacked
    // there, one of each pair would be lost.
    QList<CaseClash> caseClashes;
    QList<ArchiveItem> items; // every entry of the archive, in order
    QString error; // set when part of the project, or its ignore file, could not be read
    // Set to the entry limit when the walk met more entries than that and stopped there:
    // what was listed is not the whole project (`error` says so too), and `items` is left
    // empty.
    std::optional<qint64> tooManyEntries;
};

struct ListingOptions {
    // The most entries one walk meets, an entry counting again under every path that reaches
    // it: this bounds what links that multiply the ways into a folder can make of a project.
    qint64 entryLimit = 1'000'000;
    // Checked before every entry; once set, the walk stops and gives no listing.
    const std::atomic_bool *cancelled = nullptr;
};

// Lists the folder as packing sees it: its top-level entries in name order, each
// directory followed recursively and through links, as `zip -r` follows them. Top-level
// entries matching `rules` (the fixed patterns are appended) are left out; below them only
// loops are. Each real directory is read once and its entries reused under every path
// that reaches it. None when cancelled.
std::optional<ProjectListing> listProject(const QString &folder, const IgnoreRules &rules,
                                          const ListingOptions &options = {});
