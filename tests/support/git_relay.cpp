// git.exe for the tests of the Windows build under Wine, which has no git: hands
// its command line to Linux's git through the test broker (TEST_BROKER_PORT),
// the folder and every argument that is a Windows path turned into the Linux
// path Wine maps it to, and gives back git's output and exit code as its own.
// It is started, and its arguments quoted, the way Git for Windows' git.exe is.

#include "broker_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Wine's own call from a Windows path to the Linux one; it has no import library.
QString linuxPath(const QString &windowsPath)
{
    using ToUnix = char *(CDECL *)(const wchar_t *);
    static const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return windowsPath;
    const QString native = QDir::toNativeSeparators(windowsPath);
    char *unix = toUnix(reinterpret_cast<const wchar_t *>(native.utf16()));
    if (!unix)
        return windowsPath;
    const QString path = QString::fromUtf8(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// An argument with the Windows path in it, `--work-tree=C:\x` as well as `C:\x`, mapped.
QString mappedArgument(const QString &argument)
{
    static const QRegularExpression path(QStringLiteral(R"(^(--[a-z-]+=)?([A-Za-z]:[\\/].*)$)"));
    const QRegularExpressionMatch match = path.match(argument);
    return match.hasMatch() ? match.captured(1) + linuxPath(match.captured(2)) : argument;
}

int fail(const char *why)
{
    std::fprintf(stderr, "git (test relay): %s\n", why);
    return 128;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    QByteArray request = "git " + linuxPath(QDir::currentPath()).toUtf8().toBase64();
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        request += ' ' + mappedArgument(argument).toUtf8().toBase64();

    const std::unique_ptr<QTcpSocket> broker = BrokerClient::connect();
    if (!broker)
        return fail("no test broker answers (TEST_BROKER_PORT)");
    const QList<QByteArray> answer = BrokerClient::ask(*broker, request);
    if (answer.size() != 4 || answer.at(0) != "exit")
        return fail("git did not run");
    const QByteArray output = QByteArray::fromBase64(answer.at(2));
    const QByteArray errors = QByteArray::fromBase64(answer.at(3));
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fwrite(errors.constData(), 1, size_t(errors.size()), stderr);
    return answer.at(1).toInt();
}
