#pragma once

#include <QByteArray>
#include <QObject>

#include <utility>

class QNetworkReply;

// Stops a reply from the event loop, so that it does not finish inside one of its own
// signals; a reply that failed meanwhile is left to finish by itself.
void abortLater(QNetworkReply &reply);

// The size of the body as sent, when the answer says it and the body arrives as
// sent (not compressed on the way); -1 otherwise.
qint64 announcedSize(const QNetworkReply &reply);

// Takes the body of an answer as it arrives, up to `limit` bytes. An answer that
// announces or sends more is given up at once and its later pieces are dropped:
// whatever it says of its size, no more than the limit and one piece is ever held.
// The network is read no faster than the body is taken, so that an answer given up
// has not been pulled in whole behind the scenes. Lives no longer than the frame
// that awaits the reply; after the reply finished, `take()` collects the rest.
class BoundedBody {
public:
    BoundedBody(QNetworkReply &reply, qint64 limit);
    BoundedBody(const BoundedBody &) = delete;
    BoundedBody &operator=(const BoundedBody &) = delete;

    void take();
    bool tooLarge() const { return m_tooLarge; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }

private:
    void checkAnnounced();
    void giveUp();

    QNetworkReply &m_reply;
    const qint64 m_limit;
    QByteArray m_body;
    bool m_tooLarge = false;
    // Ends with the body, so that no signal of the reply reaches it once it is gone.
    const QObject m_context;
};
