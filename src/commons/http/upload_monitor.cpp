/*
 * Latches cancellation, so repeated calls emit the request only once.
 */
#include "commons/http/upload_monitor.h"

UploadMonitor::UploadMonitor(QObject *parent)
    : QObject(parent)
{
}

void UploadMonitor::cancel()
{
    // The flag is set before the signal goes out, so slots already see isCancelled() as true.
    if (std::exchange(m_cancelled, true))
        return;
    emit cancelRequested();
}
