/*
 * Cuts arriving bytes into lines and builds events from them. feed() finds the line ends, keeps a
 * line cut by the end of a chunk in m_partialLine, and passes whole lines to processLine(), which
 * gathers fields until an empty line makes dispatch() append an event. All state lives between
 * calls, so chunks must be fed in stream order. Once m_broken is set, nothing resets it.
 */
#include "commons/http/event_stream_parser.h"

#include <cstring>
#include <utility>

namespace {

// The first CR or LF in [begin, end), or end.
const char *lineEnd(const char *begin, const char *end)
{
    // The line feed found first bounds the search for a carriage return: in "a\rb\nc" the LF is at
    // 3, so only three bytes are searched and the CR at 1 wins.
    const auto *lineFeed = static_cast<const char *>(std::memchr(begin, '\n', size_t(end - begin)));
    const char *limit = lineFeed ? lineFeed : end;
    const auto *carriageReturn = static_cast<const char *>(std::memchr(begin, '\r', size_t(limit - begin)));
    return carriageReturn ? carriageReturn : limit;
}

// Overwrites `target`, keeping its allocation.
void assign(QByteArray &target, QByteArrayView value)
{
    target.resize(0);
    target.append(value);
}

const QString &decoded(QByteArrayView bytes, QByteArray &source, QString &text)
{
    // Source and text both start empty, so an empty id matches without decoding.
    if (bytes != source) {
        assign(source, bytes);
        text = QString::fromUtf8(bytes);
    }
    return text;
}

} // namespace

bool EventStreamParser::feed(QByteArrayView bytes, QList<ServerSentEvent> &events)
{
    if (m_broken)
        return false;
    const char *position = bytes.data();
    const char *const end = position + bytes.size();
    // The last chunk ended with CR, which already closed its line; an LF now belongs to it and
    // must not count as an empty line. An empty chunk leaves the flag set.
    if (m_afterCarriageReturn && position != end) {
        m_afterCarriageReturn = false;
        if (*position == '\n')
            ++position;
    }
    while (position != end) {
        const char *const found = lineEnd(position, end);
        // Tested before the bytes are appended, so the kept part of a line never outgrows the
        // limit.
        if (m_partialLine.size() + (found - position) > sizeLimit) {
            m_broken = true;
            m_partialLine = {};
            m_data = {};
            return false;
        }
        if (found == end) {
            m_partialLine.append(position, end - position);
            return true;
        }
        if (m_partialLine.isEmpty()) {
            processLine(QByteArrayView(position, found), events);
        } else {
            m_partialLine.append(position, found - position);
            processLine(m_partialLine, events);
            m_partialLine.resize(0);
        }
        if (m_broken)
            return false;
        position = found + 1;
        if (*found == '\r') {
            if (position == end)
                m_afterCarriageReturn = true;
            else if (*position == '\n')
                ++position;
        }
    }
    return true;
}

void EventStreamParser::processLine(QByteArrayView line, QList<ServerSentEvent> &events)
{
    if (line.isEmpty()) {
        dispatch(events);
        return;
    }
    if (line.front() == ':')
        return;
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView field = colon < 0 ? line : line.first(colon);
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    if (field == "data") {
        // The 1 is for the line feed added below, so line feeds count towards the limit as well.
        if (m_data.size() + value.size() + 1 > sizeLimit) {
            m_broken = true;
            m_data = {};
            return;
        }
        m_data.append(value);
        m_data.append('\n');
        return;
    }
    if (value.startsWith(' '))
        value = value.sliced(1);
    // An id holding a NUL byte is ignored and the former id stays.
    if (field == "event")
        assign(m_eventType, value);
    else if (field == "id" && !value.contains('\0'))
        assign(m_lastEventId, value);
    // "retry" and unknown fields change nothing: the reader of the stream
    // chooses when to reopen it.
}

void EventStreamParser::dispatch(QList<ServerSentEvent> &events)
{
    // An event name without data yields no event but is still forgotten below, while the last id
    // carries over to later events. A bare "data:" line does yield one, since it leaves a line
    // feed in m_data.
    if (!m_data.isEmpty()) {
        const QString &event = m_eventType.isEmpty() ? decoded("message", m_eventSource, m_event)
                                                     : decoded(m_eventType, m_eventSource, m_event);
        events.append(ServerSentEvent{decoded(m_lastEventId, m_idSource, m_id), event, std::exchange(m_data, {})});
    }
    m_data.resize(0);
    m_eventType.resize(0);
}
