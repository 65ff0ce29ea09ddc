#pragma once

#include <QByteArray>
#include <QString>

// One event of a server-sent-event stream. `data` holds the event's data lines,
// each as it followed "data:" and ended by a line feed, in UTF-8 as received:
// a build log is far too long to convert for nothing.
struct ServerSentEvent {
    QString id;
    QString event;
    QByteArray data;

    // The event's text form in the developer log.
    QString toString() const;

    friend bool operator==(const ServerSentEvent &, const ServerSentEvent &) = default;
};

// Writes the four developer-log lines of one received event.
void logServerSentEvent(const ServerSentEvent &event);
