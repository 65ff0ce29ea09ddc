// The build log's event stream: the parser, then what the client makes of each event.
#include "fuzz_input.h"

#include "builds/log/log_event.h"
#include "commons/http/event_stream_parser.h"

namespace {

QList<ServerSentEvent> eventsOf(QByteArrayView stream, qsizetype chunkSize)
{
    EventStreamParser parser;
    QList<ServerSentEvent> events;
    inPieces(stream, chunkSize, [&](QByteArrayView piece) {
        parser.feed(piece, events);
        return true;
    });
    return events;
}

} // namespace

// The first byte chooses the size of the pieces the rest arrives in, as the network cuts it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray stream = bytesOf(data + 1, size - 1);
    const QList<ServerSentEvent> events = eventsOf(stream, data[0] + 1);
    require(events == eventsOf(stream, stream.size() + 1), "the events do not depend on how the stream is cut");
    QByteArray lines;
    for (const ServerSentEvent &event : events) {
        logServerSentEvent(event);
        if (event.event == u"log")
            appendLogEventLines(event.data, lines);
    }
    return 0;
}
