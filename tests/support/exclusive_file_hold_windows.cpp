/*
 * Holds the file through one handle from construction to destruction; a failed open leaves it
 * null, which isHeld() reports.
 */
#include "exclusive_file_hold.h"

#include <QDir>

#include <windows.h>

ExclusiveFileHold::ExclusiveFileHold(const QString &path)
{
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                                      GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, which is not null and must not be
    // stored.
    if (handle != INVALID_HANDLE_VALUE)
        m_handle = handle;
}

ExclusiveFileHold::~ExclusiveFileHold()
{
    if (m_handle)
        CloseHandle(m_handle);
}

bool ExclusiveFileHold::isHeld() const
{
    return m_handle != nullptr;
}

QString ExclusiveFileHold::whyNot() const
{
    return QStringLiteral("the file could not be opened without sharing");
}
