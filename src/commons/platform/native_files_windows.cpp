#include "commons/platform/native_files.h"

#include "commons/platform/windows_error_text.h"

#include <QDir>

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace NativeFiles {

namespace {

std::wstring wide(const QByteArray &path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path)).toStdWString();
}

// Opening follows links and junctions; backup semantics lets a folder be opened,
// and no access right is asked, so a file that is open elsewhere still answers.
HANDLE openFollowingLinks(const QByteArray &path)
{
    return CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

qint64 secondsSinceEpoch(const FILETIME &time)
{
    // A FILETIME counts 100 ns steps since 1601.
    const qint64 ticks = (qint64(time.dwHighDateTime) << 32) | qint64(time.dwLowDateTime);
    constexpr qint64 ticksFrom1601To1970 = 116444736000000000;
    return (ticks - ticksFrom1601To1970) / 10000000;
}

// The 128-bit id where the volume gives one: the older 64-bit file index is not unique on
// ReFS (a Dev Drive), where two folders could then be taken for one. A volume answers the
// same way for all its files, so identities of the two kinds never meet.
FileIdentity identityOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION &information)
{
    FILE_ID_INFO idInfo{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &idInfo, sizeof idInfo)) {
        static_assert(sizeof idInfo.FileId.Identifier == 2 * sizeof(quint64));
        quint64 halves[2];
        std::memcpy(halves, idInfo.FileId.Identifier, sizeof halves);
        return {quint64(idInfo.VolumeSerialNumber), halves[0], halves[1]};
    }
    return {quint64(information.dwVolumeSerialNumber),
            (quint64(information.nFileIndexHigh) << 32) | quint64(information.nFileIndexLow)};
}

} // namespace

QByteArray encodeName(const QString &path)
{
    return path.toUtf8();
}

QString decodeName(const QByteArray &path)
{
    return QString::fromUtf8(path);
}

Status status(const QByteArray &path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    Status unreachable;
    unreachable.link = link;
    const HANDLE handle = openFollowingLinks(path);
    if (handle == INVALID_HANDLE_VALUE)
        return unreachable;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    const FileIdentity identity = known ? identityOf(handle, information) : FileIdentity{};
    CloseHandle(handle);
    if (!known)
        return unreachable;
    const bool directory = information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool readOnly = information.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    // Windows keeps no permission bits: folders and files get the ones a new one gets on a Mac.
    const quint32 permissions = directory ? 0755 : readOnly ? 0444 : 0644;
    return {link,
            true,
            directory,
            !directory,
            permissions,
            secondsSinceEpoch(information.ftLastWriteTime),
            directory ? 0 : (qint64(information.nFileSizeHigh) << 32) | qint64(information.nFileSizeLow),
            identity};
}

QString canonicalPath(const QByteArray &path)
{
    const HANDLE handle = openFollowingLinks(path);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, resolved.data(), DWORD(resolved.size()), FILE_NAME_NORMALIZED);
    if (length >= resolved.size()) {
        resolved.resize(length);
        length = GetFinalPathNameByHandleW(handle, resolved.data(), DWORD(resolved.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(handle);
    if (length == 0 || length >= resolved.size())
        return {};
    QString text = QString::fromStdWString(resolved.substr(0, length));
    // The answer is in the long form: \\?\C:\… or \\?\UNC\server\share\….
    if (text.startsWith(QStringLiteral("\\\\?\\UNC\\")))
        text = QStringLiteral("\\\\") + text.mid(8);
    else if (text.startsWith(QStringLiteral("\\\\?\\")))
        text = text.mid(4);
    return QDir::fromNativeSeparators(text);
}

QString readNames(const QByteArray &directory, const std::function<bool(const QByteArray &)> &each)
{
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = wide(directory) + L"\\*";
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a drive's root lacks "." and "..", and may thus have no entry at all.
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? QString() : windowsErrorText(error);
    }
    do {
        const std::wstring_view name(found.cFileName);
        if (name == L"." || name == L"..")
            continue;
        if (!each(QString::fromWCharArray(found.cFileName).toUtf8()))
            break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return {};
}

QString readPart(const QByteArray &path, qint64 offset, char *data, qint64 length, qint64 &done)
{
    done = 0;
    const HANDLE file =
        CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return windowsErrorText(GetLastError());
    QString error;
    while (done < length) {
        const quint64 position = quint64(offset + done);
        OVERLAPPED at{};
        at.Offset = DWORD(position);
        at.OffsetHigh = DWORD(position >> 32);
        const DWORD asked = DWORD(std::min<qint64>(length - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(file, data + done, asked, &got, &at)) {
            const DWORD code = GetLastError();
            if (code != ERROR_HANDLE_EOF)
                error = windowsErrorText(code);
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    CloseHandle(file);
    return error;
}

} // namespace NativeFiles
