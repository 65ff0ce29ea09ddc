/*
 * Keeps a text file of the first host key seen per address and port, and refuses a different key
 * later. A check reads the whole file, looks for the endpoint's line, and either returns, throws,
 * or appends a line and writes everything back. The lock is held from the read to the write, so
 * two tunnels in this process cannot drop each other's new pin.
 */
#include "builds/tunnel/host_key_pins.h"

#include "builds/tunnel/tunnel_errors.h"
#include "commons/utils/small_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <mutex>

namespace {

// Tunnels of several pages may pin at once; each reads and replaces the whole file.
std::mutex pinsMutex;

// The address as one word, so that nothing the service sends as a host can end
// a line or split it.
QByteArray endpointOf(const QString &host, int port)
{
    // Host "Build.Example" with port 22 gives "[build.example]:22". A space would become "%20",
    // while colons stay as they are, so an IPv6 address remains readable.
    return '[' + QUrl::toPercentEncoding(host.toLower(), ":") + "]:" + QByteArray::number(port);
}

[[noreturn]] void unusable(const QString &path, const QString &reason)
{
    throw TunnelError(TunnelRefusal::hostKeyPinsUnusable, {path, reason});
}

} // namespace

QString defaultHostKeyPinsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("ssh_host_keys"));
}

void checkPinnedHostKey(const QString &path, const QString &host, int port, const QString &fingerprint)
{
    const std::lock_guard lock(pinsMutex);
    QByteArray content;
    if (fileEntryExists(path)) {
        SmallFileContent read = readSmallFile(path);
        if (!read.error.isEmpty())
            unusable(path, read.error);
        content = std::move(read.bytes);
    }

    const QByteArray endpoint = endpointOf(host, port);
    for (const QByteArray &line : content.split('\n')) {
        // Lines without exactly two fields are passed over here, yet they stay in `content` and so
        // survive the rewrite.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2 || fields.first() != endpoint)
            continue;
        const QString pinned = QString::fromUtf8(fields.last());
        if (pinned != fingerprint)
            throw TunnelError(TunnelRefusal::hostKeyChanged, {pinned, fingerprint});
        return;
    }

    // Without this, a last line lacking its newline would merge with the new pin, and neither
    // would be found again.
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += '\n';
    content += endpoint + ' ' + fingerprint.toUtf8() + '\n';
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString error = replaceFile(path, content, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty())
        unusable(path, error);
}
