#pragma once

#include "commons/http/http_response.h"

#include <QByteArray>
#include <QByteArrayView>

// Reads one HTTP/1.1 answer as it comes off a connection: the status line and the
// headers, then the body, framed by chunks, by its Content-Length or by the end of
// the connection. Interim answers (1xx) are passed over. Bounded: a head or a
// chunk line past 64 KiB makes the answer malformed, a body past `bodyLimit` (as
// announced or as sent) too large; nothing more is taken once either is known.
class HttpAnswerReader {
public:
    enum class State { reading, complete, malformed, tooLarge };

    explicit HttpAnswerReader(qint64 bodyLimit);

    State feed(QByteArrayView bytes);
    // The connection ended: completes an answer whose body runs to its end, and
    // makes any other unfinished one malformed.
    State end();
    State state() const { return m_state; }
    // The answer, once complete.
    HttpResponse takeAnswer();

private:
    enum class Part { head, sizedBody, closedBody, chunkLine, chunkData, chunkEnd, trailers, done };

    // Each takes what it can of the pending bytes; false when it needs more.
    bool readHead();
    bool readBody();
    bool readChunkLine();
    bool readChunkEnd();
    bool readTrailers();
    bool parseHead(QByteArrayView head);
    void startBody();
    // Adds up to `wanted` pending bytes to the body; how many it took.
    qint64 takeBody(qint64 wanted);
    void stop(State state);

    const qint64 m_bodyLimit;
    State m_state = State::reading;
    Part m_part = Part::head;
    QByteArray m_pending;
    qint64 m_remaining = 0; // of the sized body or of the current chunk
    HttpResponse m_answer;
};
