#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// What a file or folder is, whatever name or link leads to it: two paths with the same
// identity lead to the same file. Each system has its own source, chosen at build time.
struct FileIdentity {
    quint64 volume = 0; // the device, or the volume's serial number
    quint64 file = 0; // the inode, or the file id on that volume (its low half where it is 128 bits)
    quint64 fileHigh = 0; // the high half of a 128-bit file id (ReFS), else 0

    bool operator==(const FileIdentity &) const = default;
};

inline size_t qHash(const FileIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.volume, identity.file, identity.fileHigh);
}

// The identity of what `path` leads to, links followed; none when nothing can be reached there.
std::optional<FileIdentity> fileIdentity(const QString &path);
