#include "commons/http/server_sent_event.h"

#include "commons/dev_log.h"

QString ServerSentEvent::toString() const
{
    return QStringLiteral("ServerSentEvent(id: %1, event: %2, data: %3)").arg(id, event, QString::fromUtf8(data));
}

void logServerSentEvent(const ServerSentEvent &event)
{
    // Each line would copy the whole event, and a build log has a great many.
    if (!devLogEnabled())
        return;
    devLog(QStringLiteral("SSE: ") + event.toString());
    devLog(QStringLiteral("SSE id: ") + event.id);
    devLog(QStringLiteral("SSE ev: ") + event.event);
    devLog(QStringLiteral("SSE dt: ") + QString::fromUtf8(event.data));
}
