#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Plays the user's work on a configuration machine: unpacks the uploaded project,
// changes one file, and leaves in `resultFolder` the changed project as
// `source.zip` and the change as `tarnix.patch` (a git diff). False on failure.
bool makeProjectChanges(const QString &sourceZip, const QString &resultFolder);

// Whether `path` is a zip archive that can be read.
bool isReadableZip(const QString &path);

// Writes a zip archive of the given files (path inside the archive, content).
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &files);
