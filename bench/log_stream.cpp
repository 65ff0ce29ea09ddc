// A million build-log lines on one build's event stream of the local service:
// `curl -N` writes the stream to a file in memory, then the client's stream
// client feeds the log console (a shown window) as the build detail page does.
// Prints the time to the last line of each and their ratio, the longest gap of a
// 10 ms timer while the client reads, and the peak memory against the log's size.
// Usage: bench_log_stream [lines, default 1000000]

#include "app/setup_locator.h"
#include "builds/log/log_event.h"
#include "builds/log/log_line_store.h"
#include "builds/views/log_console.h"
#include "builds/views/log_view.h"
#include "commons/http/api_request.h"
#include "commons/http/event_stream_client.h"
#include "commons/locator.h"
#include "local_service.h"
#include "styles/theme.h"
#include "user/token_manager.h"
#include "user/token_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int timeoutMs = 300000;

// The process's peak resident memory so far, in bytes.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

double processorSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds until curl has written the whole stream to a file in memory, or a
// negative number when it failed. Keeping the bytes is the least a reader does.
double curlSeconds(const QString &url, const QString &token, qint64 &bytes)
{
    const QTemporaryDir inMemory(QStringLiteral("/dev/shm/bench_log_stream-XXXXXX"));
    if (!inMemory.isValid())
        return -1;
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    // The token goes through standard input, never on a command line.
    curl.start(QStringLiteral("curl"), {"-N", "-s", "-f", "-o", inMemory.filePath("stream"), "-w", "%{size_download}",
                                        "-H", "@-", "-H", "Accept: text/event-stream", url});
    curl.write("Authorization: JWT " + token.toUtf8() + "\n");
    curl.closeWriteChannel();
    if (!curl.waitForFinished(timeoutMs) || curl.exitCode() != 0)
        return -1;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    bytes = curl.readAllStandardOutput().toLongLong();
    return seconds;
}

struct ClientRun {
    double seconds = -1; // until the last line is shown
    double longestGapMs = 0;
    qsizetype lines = 0;
    qsizetype logBytes = 0;
};

ClientRun runClient(const QString &path)
{
    LogLineStore store;
    LogConsole console(store);
    console.resize(1000, console.height());
    console.show();
    ClientRun run;
    if (!QTest::qWaitForWindowExposed(&console))
        return run;

    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestGapMs = std::max(run.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });

    EventStreamClient client;
    bool ended = false;
    // As the build detail page takes them: the lines of a batch in one piece.
    QByteArray lines;
    QObject::connect(&client, &EventStreamClient::eventsReceived, [&](const QList<ServerSentEvent> &events) {
        for (const ServerSentEvent &event : events) {
            if (event.event == u"log")
                appendLogEventLines(event.data, lines);
        }
        store.appendUtf8(lines);
        lines.resize(0);
    });
    QObject::connect(&client, &EventStreamClient::ended, [&](const QString &failure) {
        if (!failure.isEmpty())
            std::fprintf(stderr, "stream failed: %s\n", qPrintable(failure));
        ended = true;
    });
    // A running event loop, as in the program: waiting in slices (as QTest::qWaitFor
    // does) would sleep while bytes are waiting.
    QEventLoop loop;
    bool shownAfterEnd = false;
    QObject::connect(console.view(), &LogView::refreshed, [&] {
        shownAfterEnd = ended;
        if (shownAfterEnd)
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);

    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    client.open(path);
    loop.exec();
    if (!shownAfterEnd)
        return run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    ticker.stop();
    run.lines = store.lineCount() - 1; // the last line ends with a line break
    run.logBytes = store.textSize();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Theme::apply(application);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    LocalService service({"--log-lines", QString::number(lines)});
    if (!service.isRunning()) {
        std::fprintf(stderr, "the local service did not start:\n%s\n", service.output().constData());
        return 1;
    }
    qputenv("TARNIX_API_URL", service.address().toUtf8());
    setupLocator();
    const auto signedIn = QCoro::waitFor(TokenManager::generateNewToken("demo@tarnix.local", "tarnix-demo"));
    if (signedIn.error) {
        std::fprintf(stderr, "the demo account could not sign in\n");
        return 1;
    }
    locator().registerSingleton(std::make_shared<TokenModel>(*signedIn.data));
    const auto builds = QCoro::waitFor(APIRequest::get(QStringLiteral("api/v1/builds/")));
    if (builds.error || builds.data->toArray().isEmpty()) {
        std::fprintf(stderr, "no build to follow\n");
        return 1;
    }
    const QString path =
        QStringLiteral("/events/builds/%1/logs").arg(builds.data->toArray().first().toObject().value("key").toString());

    qint64 streamBytes = 0;
    const double curlProcessorBefore = processorSeconds(RUSAGE_CHILDREN);
    const double curl = curlSeconds(service.address() + path, signedIn.data->token, streamBytes);
    const double curlProcessor = processorSeconds(RUSAGE_CHILDREN) - curlProcessorBefore;
    const qint64 peakBefore = peakResidentBytes();
    const double clientProcessorBefore = processorSeconds(RUSAGE_SELF);
    const ClientRun client = runClient(path);
    const double clientProcessor = processorSeconds(RUSAGE_SELF) - clientProcessorBefore;
    const qint64 peak = peakResidentBytes();
    if (curl < 0 || client.seconds < 0 || client.lines != lines) {
        std::fprintf(stderr, "a reader failed: curl %.2f s, client %.2f s, %lld of %lld lines\n", curl, client.seconds,
                     qlonglong(client.lines), qlonglong(lines));
        return 1;
    }
    const double logMB = double(client.logBytes) / 1e6;
    std::printf("log: %lld lines, %.1f MB of text, %.1f MB on the stream\n", qlonglong(lines), logMB,
                double(streamBytes) / 1e6);
    std::printf("time to last line: curl writing to memory %.2f s, client %.2f s, ratio %.2f (target <= 2)\n", curl,
                client.seconds, client.seconds / curl);
    // On a shared machine the wall times above depend on the load; the processor
    // times say what each reader itself cost.
    std::printf("processor time: curl %.2f s, client %.2f s (both threads of the client)\n", curlProcessor,
                clientProcessor);
    std::printf("longest gap of a 10 ms timer: %.1f ms (target <= 50)\n", client.longestGapMs);
    std::printf("peak RSS: %.1f MB (%.1f MB before the stream), %.2f x the log (target <= 2)\n", double(peak) / 1e6,
                double(peakBefore) / 1e6, double(peak) / 1e6 / logMB);
    return 0;
}
