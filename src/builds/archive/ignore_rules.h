#pragma once

#include <QList>
#include <QString>

// One pattern that leaves top-level entries out of the archive, with where it came from.
struct IgnorePattern {
    QString pattern;
    // The 1-based line of .tarnixignore that gave the pattern; 0 for the fixed list.
    int line = 0;
    // That line as written; empty for the fixed list.
    QString lineText;

    bool isFixed() const { return line == 0; }
    bool operator==(const IgnorePattern &) const = default;
};

// The directory and file patterns of a project. A top-level directory (or file) is left
// out when its path relative to the project folder, its name, contains a directory (or
// file) pattern. There is no wildcard matching.
struct IgnoreRules {
    QList<IgnorePattern> directoryPatterns;
    QList<IgnorePattern> filePatterns;
    // Set when .tarnixignore exists but could not be read.
    QString error;

    static QString fileName() { return QStringLiteral(".tarnixignore"); }

    // The patterns of an ignore file's text. Lines end with LF, CR LF or CR and are not
    // trimmed; empty lines and lines starting with "#" are skipped. A line ending with "/"
    // (or "\\") gives the directory pattern without it; a line ending with "*" gives the
    // directory pattern without its last two characters ("assets/*" gives "assets", and a
    // lone "*" the empty pattern that every directory contains); every other line, "/"
    // included, is a file pattern as written.
    static IgnoreRules parse(const QString &content);
    // The patterns of the folder's .tarnixignore; none when the file does not exist.
    static IgnoreRules read(const QString &folder);

    // These patterns followed by the fixed ones: build outputs, tool caches, version
    // control, and the files that packing and the build results put into the folder.
    IgnoreRules withFixedPatterns() const;

    // The first pattern the name of a top-level directory (or file) contains, if any.
    const IgnorePattern *directoryRuleFor(const QString &name) const;
    const IgnorePattern *fileRuleFor(const QString &name) const;
};
