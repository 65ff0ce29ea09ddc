#pragma once

#include "builds/archive/archive_result.h"
#include "builds/archive/project_listing.h"

#include <QString>

#include <atomic>
#include <functional>

struct PackProgress {
    qint64 filesDone = 0;
    qint64 filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
};

struct PackOptions {
    // The largest archive accepted, in bytes; below 4 GiB.
    qint64 sizeLimit = 500'000'000;
    // Called on the packing thread once before any file is read, then after every file and
    // every mebibyte of a large one.
    std::function<void(const PackProgress &)> onProgress;
    // Checked between pieces of work; once set, packing stops.
    const std::atomic_bool *cancelled = nullptr;
};

// The archive the build uploads: ".app.zip" in the project folder.
QString archivePath(const QString &folder);

// Packs the listed entries of the folder into its archive, blocking the calling thread; a
// listing that could not be completed (its `error` set) fails with that error. The archive
// is written beside its final place and moved there only when complete and within the size
// limit, replacing an earlier archive (never following a link in its place); every other
// outcome removes both.
ArchiveResult packListing(const QString &folder, const ProjectListing &listing, const PackOptions &options = {});
