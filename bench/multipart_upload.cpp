// Peak memory of the client while it posts a large archive as a multipart request.
// The receiving server runs in a child process (this program started with --sink),
// so that only the client's memory is measured.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/api_request.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <iostream>

namespace {

constexpr qint64 archiveSize = 400LL * 1000 * 1000;

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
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

void BM_MultipartUploadPeakMemory(benchmark::State &state)
{
    QProcess sink;
    sink.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--sink")});
    sink.waitForReadyRead();
    const QByteArray port = sink.readLine().trimmed();
    qputenv("TARNIX_API_URL", "http://127.0.0.1:" + port);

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
    for (auto _ : state) {
        const auto response = QCoro::waitFor(APIRequest::multiPartRequest(
            QStringLiteral("api/v1/builds/"), {{QStringLiteral("source"), archive.fileName()}},
            {{QStringLiteral("build_type"), QStringLiteral("ad-hoc")}}));
        if (response.error)
            state.SkipWithError("upload failed");
    }
    state.counters["archive_MB"] = archiveSize / 1e6;
    state.counters["peak_rss_before_MiB"] = before;
    state.counters["peak_rss_after_MiB"] = peakResidentMiB();
    sink.kill();
    sink.waitForFinished();
}

BENCHMARK(BM_MultipartUploadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
