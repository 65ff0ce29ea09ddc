/*
 * Looks up the system's message for an error code, falling back to "error" and the number.
 */
#include "commons/platform/windows_error_text.h"

#include <windows.h>

QString windowsErrorText(unsigned long error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // A failed lookup gives length 0 and so an empty message; trimming removes the line break that
    // system messages end with.
    const QString message = QString::fromWCharArray(text, int(length)).trimmed();
    LocalFree(text);
    return message.isEmpty() ? QStringLiteral("error %1").arg(error) : message;
}
