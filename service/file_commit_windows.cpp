/*
 * Makes file replacement durable on Windows.
 */
#include "file_commit.h"

#include <QDir>

#include <io.h>
#include <windows.h>

bool flushToDisk(QFile &file)
{
    // Qt's own buffer is emptied first, because _commit only covers bytes already handed to the C
    // runtime; a failure of either step yields false.
    return file.flush() && ::_commit(file.handle()) == 0;
}

bool replaceFile(const QString &from, const QString &to)
{
    // The C library's rename() refuses an existing target on Windows.
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
}
