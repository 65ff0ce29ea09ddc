/*
 * Times network requests by watching the shared manager: a child added to it starts a timer, and
 * the finished signal looks that timer up and prints one line on standard error. Timers are kept
 * by object address and dropped when the object is destroyed.
 */
#include "cli/request_trace.h"

#include "cli/console.h"
#include "commons/http/network_access.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// Every reply is made a child of the manager: its birth is the request's start, and
// the manager tells when each one finished.
class RequestTrace : public QObject {
public:
    explicit RequestTrace(QNetworkAccessManager &manager)
        : QObject(&manager)
    {
        manager.installEventFilter(this);
        connect(&manager, &QNetworkAccessManager::finished, this, &RequestTrace::print);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // The child may still be under construction at this point, so it is kept as a plain
            // QObject pointer. A child that is not a reply gets a timer too, which print() does
            // not look up.
            m_started[child].start();
            // The key goes with the object; nothing is read from it.
            connect(child, &QObject::destroyed, this, [this, child] { m_started.remove(child); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void print(QNetworkReply *reply)
    {
        // Indexed by QNetworkAccessManager::Operation, so the order must follow that enum:
        // GetOperation is 2 and gives GET.
        static const char *const methods[]{"", "HEAD", "GET", "PUT", "POST", "DELETE", "CUSTOM"};
        const QByteArray method = reply->operation() == QNetworkAccessManager::CustomOperation
                                      ? reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                                      : QByteArray(methods[int(reply->operation())]);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl url = reply->url();
        const auto started = m_started.constFind(reply);
        // The texts go into a single arg() call, so that a %1 within a path is not taken for a
        // placeholder.
        Console::error(
            QStringLiteral("[debug] %1 %2%3 %4 %5 ms")
                .arg(QString::fromLatin1(method), url.host(), url.path(),
                     status ? QString::number(status) : QStringLiteral("-"),
                     started != m_started.constEnd() ? QString::number(started->elapsed()) : QStringLiteral("?")));
    }

    QHash<const QObject *, QElapsedTimer> m_started;
};

} // namespace

void traceRequests()
{
    // The manager owns the trace as its child, so nothing here deletes it.
    new RequestTrace(networkAccess());
}
