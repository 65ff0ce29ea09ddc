#include "commons/platform/file_identity.h"

#include <QDir>

#include <windows.h>

#include <cstring>

namespace {

// The 128-bit id, which is unique on every volume; the older 64-bit file index is
// not on ReFS (a Dev Drive), where two folders could then be taken for one.
std::optional<FileIdentity> wideIdentity(HANDLE handle)
{
    FILE_ID_INFO information{};
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &information, sizeof information))
        return std::nullopt;
    static_assert(sizeof information.FileId.Identifier == 2 * sizeof(quint64));
    quint64 halves[2];
    std::memcpy(halves, information.FileId.Identifier, sizeof halves);
    return FileIdentity{quint64(information.VolumeSerialNumber), halves[0], halves[1]};
}

// For the volumes that cannot give the 128-bit id (FAT, network shares of old systems).
std::optional<FileIdentity> narrowIdentity(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    return FileIdentity{quint64(information.dwVolumeSerialNumber),
                        (quint64(information.nFileIndexHigh) << 32) | quint64(information.nFileIndexLow)};
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    // Opening follows links and junctions; backup semantics lets a folder be opened, and
    // no access right is asked, so a file that is open elsewhere still answers.
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // A volume answers the same way for all its files, so identities from the two never meet.
    std::optional<FileIdentity> identity = wideIdentity(handle);
    if (!identity)
        identity = narrowIdentity(handle);
    CloseHandle(handle);
    return identity;
}
