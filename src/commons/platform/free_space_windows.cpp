#include "commons/platform/free_space.h"

#include <QDir>

#include <windows.h>

std::optional<qint64> freeSpace(const QString &folder)
{
    // The bytes free to this user, quotas included; a folder of a mounted volume
    // or behind a junction answers for the volume it is on. A share's name
    // (\\server\share) is taken only with a separator at its end, any folder with one.
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(u'\\'))
        native += u'\\';
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t *>(native.utf16()), &available, nullptr, nullptr))
        return std::nullopt;
    return qint64(available.QuadPart);
}
