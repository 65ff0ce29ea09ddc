#pragma once

#include "commons/http/event_stream_parser.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

// A server-sent-event subscription to the service: a GET at the REST root
// followed by a path, sending only the event-stream headers and the token. A
// redirect is the answer, never followed, so the token stays with the service.
// A live stream may stay silent as long as the service likes: it has no
// inactivity limit, and ends on its size limit (a line or an event larger than
// EventStreamParser::sizeLimit), on a failure or when the service ends it. It is
// never reopened here. Destroy it with deleteLater() from its own slots.
class EventStreamClient : public QObject {
    Q_OBJECT
public:
    explicit EventStreamClient(QObject *parent = nullptr);
    ~EventStreamClient() override;

    // `path` starts with "/", for example "/events/builds/<key>/logs".
    void open(const QString &path);
    // Ends the stream; nothing is emitted afterwards.
    void close();
    bool isOpen() const { return m_reply != nullptr; }

signals:
    // The service accepted the stream: events follow from here on.
    void opened();
    // The events that the bytes just read completed, in stream order.
    void eventsReceived(const QList<ServerSentEvent> &events);
    // The stream ended without close(): `failure` says why, or is empty when the
    // service ended it.
    void ended(const QString &failure);

private:
    void readAvailable();
    void endWith(const QString &failure);
    // Whether the answer is a stream; ends the stream when it is not.
    bool accepted();

    QPointer<QNetworkReply> m_reply;
    bool m_accepted = false;
    EventStreamParser m_parser;
    QList<ServerSentEvent> m_batch;
    bool m_readScheduled = false;
};
