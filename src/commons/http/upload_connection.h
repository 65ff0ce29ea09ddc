#pragma once

#include "commons/http/http_answer_reader.h"
#include "commons/http/request_failure.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QUrl>

#include <optional>

class MultipartBody;
class QAbstractSocket;

// One POST of a multipart body on a connection of its own, driven from the calling
// thread, and its answer. The network access manager hands an upload to its own
// thread 16 KiB at a time, each piece a round trip between the two threads, which
// is slow and slower still on a busy machine; here the body goes out in large
// pieces as fast as the connection takes them, with at most two pieces held.
// It goes through the proxy the access manager would take for the address.
// Redirects are not followed: a 3xx is the answer.
class UploadConnection : public QObject {
    Q_OBJECT
public:
    // Fails when no byte moves either way for `inactivityLimit` milliseconds.
    UploadConnection(QUrl url, QList<QPair<QByteArray, QByteArray>> headers, MultipartBody &body, qint64 answerLimit,
                     int inactivityLimit);

    void start();
    // Gives the upload up: it finishes as a failure.
    void cancel();

    // Once finished: the whole answer, or why there is none.
    bool answerTooLarge() const { return m_reader.state() == HttpAnswerReader::State::tooLarge; }
    const std::optional<RequestFailure> &failure() const { return m_failure; }
    HttpResponse takeAnswer() { return m_reader.takeAnswer(); }

signals:
    // The bytes of the body sent so far: the first at once, then at most every 100 ms.
    void progressed(qint64 bytesSent, qint64 bytesTotal);
    // Emitted from the event loop, so that the connection may be deleted at once.
    void finished();

private:
    void sendHead();
    void feed();
    void written(qint64 bytes);
    void reportProgress();
    void received();
    // Finishes once the answer is whole, too large or malformed; false while it is not.
    bool settle();
    void ended();
    void failed();
    void fail(RequestFailure failure);
    void finish();

    QUrl m_url;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    MultipartBody &m_body;
    HttpAnswerReader m_reader;
    QAbstractSocket *m_socket = nullptr;
    QByteArray m_piece;
    qint64 m_headSize = 0;
    qint64 m_written = 0;
    QTimer m_inactivity;
    QTimer m_progress;
    QElapsedTimer m_sinceProgress; // invalid until the first report
    std::optional<RequestFailure> m_failure;
    bool m_finished = false;
};
