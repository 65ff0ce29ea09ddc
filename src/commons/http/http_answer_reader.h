#pragma once

#include "commons/http/http_response.h"

#include <QByteArray>
#include <QByteArrayView>

// Reads one HTTP/1.1 answer as it comes off a connection: the status line and the
// headers, then the body, framed by chunks, by its Content-Length or by the end of
// the connection. Interim answers (1xx) are passed over. Bounded: a head or a
// chunk line past 64 KiB, or a 17th interim answer, makes the answer malformed,
// a body past `bodyLimit` (as announced or as sent) too large; nothing more is
// taken once either is known.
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
    // Where `terminator` ends a head or a line that may hold `room` bytes: its
    // index in the pending bytes, -1 while more are needed, -2 when it cannot come
    // within `room`.
    qsizetype endWithin(QByteArrayView terminator, qsizetype room);
    void startBody();
    // Adds up to `wanted` pending bytes to the body; how many it took.
    qint64 takeBody(qint64 wanted);
    void stop(State state);

    const qint64 m_bodyLimit;
    State m_state = State::reading;
    Part m_part = Part::head;
    QByteArray m_pending;
    qsizetype m_searched = 0; // pending bytes already searched for the end of a head or line
    qint64 m_remaining = 0; // of the sized body or of the current chunk
    int m_interimAnswers = 0;
    HttpResponse m_answer;
};
