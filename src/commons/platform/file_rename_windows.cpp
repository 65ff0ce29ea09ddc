#include "commons/platform/file_rename.h"

#include "commons/platform/windows_error_text.h"

#include <QDir>

#include <windows.h>

std::optional<QString> renameOver(const QString &from, const QString &to)
{
    // The C library's rename() refuses to replace a file on Windows.
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::nullopt;
    return windowsErrorText(GetLastError());
}
