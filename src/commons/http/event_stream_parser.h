#pragma once

#include "commons/http/server_sent_event.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Reads a server-sent-event stream as its bytes arrive, in chunks of any size:
// lines end with LF, CR or CR LF (also when a chunk ends between CR and LF),
// comments start with ":", a field without colon has an empty value, and one
// space after the colon is dropped from the `event` and `id` fields. `data`
// keeps everything after "data:" and ends each of its lines with a line feed.
// A line or an event longer than `sizeLimit` breaks the stream: what follows is
// never read, so a stream that never ends a line cannot fill the memory.
class EventStreamParser {
public:
    static constexpr qsizetype sizeLimit = 8 * 1024 * 1024;

    // Appends the events that `bytes` completes to `events`, in stream order.
    // False once the stream broke the size limit; later calls then do nothing.
    bool feed(QByteArrayView bytes, QList<ServerSentEvent> &events);
    bool broken() const { return m_broken; }

private:
    void processLine(QByteArrayView line, QList<ServerSentEvent> &events);
    void dispatch(QList<ServerSentEvent> &events);

    QByteArray m_partialLine;
    bool m_afterCarriageReturn = false;
    bool m_broken = false;
    QByteArray m_data;
    QByteArray m_eventType;
    QByteArray m_lastEventId;
    // The texts of the last id and event name seen, decoded once and shared by
    // every event that repeats them.
    QByteArray m_idSource;
    QString m_id;
    QByteArray m_eventSource;
    QString m_event;
};
