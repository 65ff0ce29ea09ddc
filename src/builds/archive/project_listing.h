#pragma once

#include "builds/archive/ignore_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    QStringList skippedLoops; // archive names of links that lead back to a directory above them
    QList<ArchiveItem> items; // every entry of the archive, in order
    QString error; // set when part of the project could not be read
};

// Lists the folder as packing sees it: its top-level entries in name order, each
// directory followed recursively and through links. Top-level entries matching `rules`
// (the fixed patterns are appended) are left out; nothing below them is filtered.
ProjectListing listProject(const QString &folder, const IgnoreRules &rules);
