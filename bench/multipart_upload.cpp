// The client posting a large archive as a multipart request, side by side with
// `curl -F` posting the same file to the same receiving server: the time of each,
// their ratio, and the client's peak memory. The receiving server runs in a child
// process (this program started with --sink), so that only the client's memory is
// measured; curl, another child, is not counted in it either.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/api_request.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <iostream>

namespace {

constexpr qint64 archiveSize = 400LL * 1000 * 1000;

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int runSink(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestHttpServer server;
    server.setRecordBodies(false);
    server.setReply("POST", "/api/v1/builds/", TestHttpServer::json(201, "Created", R"({"key":"b1"})"));
    std::cout << server.port() << std::endl;
    return QCoreApplication::exec();
}

// Seconds that `curl -F` takes to post `file` with the client's text field; negative on failure.
double curlSeconds(const QString &curl, const QString &address, const QString &file)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(curl, {"--silent", "--show-error", "--fail", "--output", "/dev/null", "--header",
                         "Authorization: JWT bench", "--form", "build_type=ad-hoc", "--form", "source=@" + file,
                         address + "/api/v1/builds/"});
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// Each iteration posts the archive with the client, then with curl; the time
// reported is the client's, with the medians of both and their ratio as counters.
void BM_MultipartUploadBesideCurl(benchmark::State &state)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    QProcess sink;
    sink.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--sink")});
    sink.waitForReadyRead();
    const QString address = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(sink.readLine().trimmed());
    qputenv("TARNIX_API_URL", address.toUtf8());

    QTemporaryDir folder;
    QFile archive(folder.filePath(QStringLiteral(".app.zip")));
    archive.open(QIODevice::WriteOnly);
    const QByteArray block(1 << 20, 'z');
    for (qint64 written = 0; written < archiveSize; written += block.size())
        archive.write(block.constData(), std::min<qint64>(block.size(), archiveSize - written));
    archive.close();

    setupLocator();
    locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{QStringLiteral("bench")}));
    const double before = peakResidentMiB();
    QList<double> client;
    QList<double> curled;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto response = QCoro::waitFor(APIRequest::multiPartRequest(
            QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), archive.fileName()}},
            {{QStringLiteral("build_type"), QStringLiteral("ad-hoc")}}));
        client.append(double(clock.nsecsElapsed()) / 1e9);
        state.SetIterationTime(client.last());
        curled.append(curlSeconds(curl, address, archive.fileName()));
        if (response.error || curled.last() < 0) {
            state.SkipWithError(response.error ? "the client's upload failed" : "curl's upload failed");
            break;
        }
    }
    if (!client.isEmpty() && curled.last() >= 0) {
        const double ratio = median(client) / median(curled);
        state.counters["client_s"] = median(client);
        state.counters["curl_s"] = median(curled);
        state.counters["ratio_to_curl"] = ratio;
        std::cout << "multipart upload of " << archiveSize / 1000000 << " MB: client " << median(client)
                  << " s, curl -F " << median(curled) << " s (medians of " << client.size()
                  << " runs side by side): ratio " << ratio << "\n";
    }
    state.counters["archive_MB"] = archiveSize / 1e6;
    state.counters["peak_rss_before_MiB"] = before;
    state.counters["peak_rss_after_MiB"] = peakResidentMiB();
    sink.kill();
    sink.waitForFinished();
}

BENCHMARK(BM_MultipartUploadBesideCurl)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--sink") == 0)
        return runSink(argc, argv);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
