// A million build-log events: through the parser alone, fed in network-sized
// chunks, and through the client over HTTP on loopback, from the request to the
// end of the stream.

#include "app/setup_locator.h"
#include "commons/locator.h"
#include "commons/http/event_stream_client.h"
#include "commons/http/event_stream_parser.h"
#include "test_http_server.h"
#include "user/token_model.h"

#include <QCoreApplication>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks count the events that reach them and report an error if the total differs from
// this, so a fast run that drops events does not pass.
constexpr int eventCount = 1000000;
constexpr qsizetype chunkSize = 16 * 1024;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Both benchmarks call it before their timed loop, which keeps the building out of the results.
const QByteArray &stream()
{
    static const QByteArray bytes = [] {
        QByteArray all;
        // Index 12 gives id 2 and the text "Compiling module 12...\nDone", where \n is a backslash
        // and a letter, so the data stays on one line. The empty line after it ends the event.
        for (int index = 0; index < eventCount; ++index)
            all += "id: " + QByteArray::number(index % 10) + "\nevent: log\ndata: \"Compiling module "
                   + QByteArray::number(index) + "...\\nDone\"\n\n";
        return all;
    }();
    return bytes;
}

void BM_ParseMillionEvents(benchmark::State &state)
{
    const QByteArray &bytes = stream();
    for (auto _ : state) {
        EventStreamParser parser;
        QList<ServerSentEvent> batch;
        qsizetype events = 0;
        // Chunks are cut by size alone, so an event can begin in one and end in the next; the same
        // parser must therefore take them all. The last chunk is usually shorter, and std::min
        // keeps the slice inside the bytes.
        for (qsizetype from = 0; from < bytes.size(); from += chunkSize) {
            parser.feed(QByteArrayView(bytes).sliced(from, std::min(chunkSize, bytes.size() - from)), batch);
            events += batch.size();
            batch.clear();
        }
        if (events != eventCount)
            state.SkipWithError("events lost");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    // The count is for one iteration and the library scales it: iterations of 0.5 s each give
    // 2,000,000 events per second.
    state.counters["events_per_s"] = benchmark::Counter(eventCount, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ClientMillionEvents(benchmark::State &state)
{
    TestHttpServer server;
    server.setReply("GET", "/events/builds/b1/logs", TestHttpServer::Reply{200, "OK", stream(), "text/event-stream"});
    qputenv("TARNIX_API_URL", server.address().toUtf8());
    setupLocator();
    locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{QStringLiteral("bench")}));
    for (auto _ : state) {
        EventStreamClient client;
        qsizetype events = 0;
        bool ended = false;
        QObject::connect(&client, &EventStreamClient::eventsReceived,
                         [&](const QList<ServerSentEvent> &batch) { events += batch.size(); });
        QObject::connect(&client, &EventStreamClient::ended, [&] { ended = true; });
        client.open(QStringLiteral("/events/builds/b1/logs"));
        // Waiting runs the event loop, which delivers the client's signals. A stream not ended
        // within two minutes counts as an error, as does a wrong total.
        if (!QTest::qWaitFor([&] { return ended; }, 120000) || events != eventCount)
            state.SkipWithError("events lost");
    }
    state.counters["events_per_s"] = benchmark::Counter(eventCount, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ParseMillionEvents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientMillionEvents)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
