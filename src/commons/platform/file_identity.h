#pragma once

#include <QHashFunctions>

// What a file or folder is, whatever name or link leads to it: two paths with the same
// identity lead to the same file. NativeFiles::status gives it.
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
