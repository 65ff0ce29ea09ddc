#include "file_times.h"

#include <QDir>

#include <windows.h>

bool setModifiedTime(const QString &path, qint64 seconds)
{
    // Backup semantics open a folder as well as a file.
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                      FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // 100-nanosecond intervals since 1601.
    const quint64 ticks = (quint64(seconds) + 11'644'473'600ULL) * 10'000'000ULL;
    const FILETIME modified{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
    const bool set = SetFileTime(handle, nullptr, nullptr, &modified) != 0;
    CloseHandle(handle);
    return set;
}
