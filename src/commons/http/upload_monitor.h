#pragma once

#include <QObject>

// Follows one upload of the request layer: the layer reports the bytes sent here,
// and cancel() stops the transfer, which then ends as a failed request.
class UploadMonitor : public QObject {
    Q_OBJECT
public:
    explicit UploadMonitor(QObject *parent = nullptr);

    // Stops the upload; one cancelled before it starts is never sent.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void progressed(qint64 bytesSent, qint64 bytesTotal);
    void cancelRequested();

private:
    bool m_cancelled = false;
};
