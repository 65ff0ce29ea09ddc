#include "commons/http/server_sent_event.h"

#include "commons/dev_log.h"

QString ServerSentEvent::toString() const
{
    return QStringLiteral("ServerSentEvent(id: %1, event: %2, data: %3)").arg(id, event, data);
}

void logServerSentEvent(const ServerSentEvent &event)
{
    devLog(QStringLiteral("SSE: ") + event.toString());
    devLog(QStringLiteral("SSE id: ") + event.id);
    devLog(QStringLiteral("SSE ev: ") + event.event);
    devLog(QStringLiteral("SSE dt: ") + event.data);
}
