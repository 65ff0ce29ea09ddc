/*
 * Adds each delivered batch to one list and notes the stream's end with its reason.
 */
#pragma once

#include "commons/http/event_stream_client.h"

// Records what one event-stream client delivers.
struct EventStreamRecorder {
    explicit EventStreamRecorder(EventStreamClient &client)
    {
        // The lambdas hold this recorder's address, so it must stay in place while the client can
        // emit.
        QObject::connect(&client, &EventStreamClient::eventsReceived, &client,
                         [this](const QList<ServerSentEvent> &batch) { events += batch; });
        QObject::connect(&client, &EventStreamClient::ended, &client, [this](const QString &reason) {
            ended = true;
            failure = reason;
        });
    }

    QList<ServerSentEvent> events;
    bool ended = false;
    QString failure;
};
