// What a hostile service costs the client in memory. A child process serves, on
// loopback, (a) a build's event stream that is one endless "data:" line and (b)
// a whole-log answer of about 300 MB, both written as they are sent so that the
// server holds neither. The client reads each as the build detail page does and
// the peak of its resident memory above where it started (VmHWM, reset before
// each case) is printed against the bound: the stream's 8 MiB size limit, and
// three times the body's bytes for the log.
// Usage: bench_hostile_service [log megabytes, default 300]

#include "app/setup_locator.h"
#include "builds/build_services.h"
#include "builds/log/log_line_store.h"
#include "commons/http/event_stream_client.h"
#include "commons/http/event_stream_parser.h"
#include "commons/locator.h"
#include "user/token_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <QCoroTask>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

constexpr int timeoutMs = 300000;
constexpr qint64 mebibyte = 1024 * 1024;

qint64 statusValue(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Starts a new peak and gives the memory resident now.
qint64 startPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusValue("VmRSS:");
}

bool sendAll(int socket, const std::string &bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += size_t(count);
    }
    return true;
}

// The log's lines, numbered, each about 80 bytes, as the service writes them:
// joined by a backslash and n inside one JSON text.
std::string logLine(long index)
{
    return "[" + std::to_string(index) + "] Compiling Runner/AppDelegate.swift and the modules it imports, please wait";
}

void serveLog(int socket, qint64 bodyBytes)
{
    // Sized first, so that the answer announces its length: the quotes, the
    // lines and the three bytes between two lines.
    const std::string separator = "\\\\n";
    qint64 length = 2;
    long lines = 0;
    for (; length < bodyBytes; ++lines)
        length += qint64(logLine(lines).size()) + (lines > 0 ? qint64(separator.size()) : 0);
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length)
                       + "\r\nConnection: close\r\n\r\n\"";
    if (!sendAll(socket, head))
        return;
    std::string piece;
    for (long index = 0; index < lines; ++index) {
        piece += (index > 0 ? separator : std::string()) + logLine(index);
        if (piece.size() > 64 * 1024 || index + 1 == lines) {
            if (!sendAll(socket, piece))
                return;
            piece.clear();
        }
    }
    sendAll(socket, "\"");
}

void serveEndlessLine(int socket)
{
    if (!sendAll(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n"
                         "event: log\ndata: \"started\"\n\ndata: "))
        return;
    const std::string piece(64 * 1024, 'x');
    // Until the client hangs up, or 4 GiB at most so that a client without a
    // limit still ends.
    for (qint64 sent = 0; sent < 4096 * mebibyte && sendAll(socket, piece); sent += qint64(piece.size())) { }
}

[[noreturn]] void serve(int listener, qint64 logBytes)
{
    for (;;) {
        const int socket = ::accept(listener, nullptr, nullptr);
        if (socket < 0)
            _exit(0);
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            request.append(buffer, size_t(count));
        }
        if (request.find(" /events/") != std::string::npos)
            serveEndlessLine(socket);
        else
            serveLog(socket, logBytes);
        ::close(socket);
    }
}

// The port of a child process that serves both cases.
quint16 startServer(qint64 logBytes, pid_t &child)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(listener, 4) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        qFatal("cannot listen on loopback");
    child = ::fork();
    if (child == 0)
        serve(listener, logBytes);
    ::close(listener);
    return ntohs(address.sin_port);
}

void measureEndlessLine()
{
    const qint64 before = startPeak();
    QElapsedTimer clock;
    clock.start();
    EventStreamClient client;
    bool ended = false;
    QString failure;
    qsizetype events = 0;
    QObject::connect(&client, &EventStreamClient::eventsReceived,
                     [&](const QList<ServerSentEvent> &batch) { events += batch.size(); });
    QObject::connect(&client, &EventStreamClient::ended, [&](const QString &reason) {
        ended = true;
        failure = reason;
    });
    client.open(QStringLiteral("/events/builds/b1/logs"));
    const bool done = QTest::qWaitFor([&] { return ended; }, timeoutMs);
    const qint64 peak = statusValue("VmHWM:") - before;
    std::printf("(a) endless data line: %s after %.2f s, %lld event(s) before it, \"%s\"\n",
                done ? "stream ended" : "still reading", double(clock.elapsed()) / 1000, qlonglong(events),
                qPrintable(failure));
    std::printf("    peak memory above start %.1f MiB; size limit %lld MiB\n", double(peak) / mebibyte,
                qlonglong(EventStreamParser::sizeLimit / mebibyte));
}

void measureWholeLog()
{
    LogLineStore store;
    const qint64 before = startPeak();
    QElapsedTimer clock;
    clock.start();
    const auto response = QCoro::waitFor(BuildServices::getLogs(QStringLiteral("b1"), store));
    const qint64 peak = statusValue("VmHWM:") - before;
    const qint64 body = store.textSize();
    std::printf("(b) whole log: %s in %.2f s, %.1f MB of text in %lld lines\n", response.error ? "failed" : "read",
                double(clock.elapsed()) / 1000, double(body) / 1e6, qlonglong(store.lineCount()));
    std::printf("    peak memory above start %.1f MB = %.2f x the log; bound 3 x\n", double(peak) / 1e6,
                body > 0 ? double(peak) / double(body) : 0.0);
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 logBytes = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 300) * 1000 * 1000;
    pid_t child = 0;
    const quint16 port = startServer(logBytes, child);
    QCoreApplication application(argc, argv);
    qputenv("TARNIX_API_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    setupLocator();
    locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{QStringLiteral("bench")}));

    measureEndlessLine();
    measureWholeLog();

    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return 0;
}
