#include "commons/platform/file_identity.h"

#include <QDir>

#include <windows.h>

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
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity{quint64(information.dwVolumeSerialNumber),
                        (quint64(information.nFileIndexHigh) << 32) | quint64(information.nFileIndexLow)};
}
