#include "cli/request_trace.h"

#include "cli/console.h"
#include "commons/http/network_access.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace {

// Every reply is made a child of the manager: its birth is the request's start.
class RequestTrace : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The child is not whole yet when it is added: it is looked at once it is.
        if (event->type() == QEvent::ChildAdded) {
            auto timer = std::make_shared<QElapsedTimer>();
            timer->start();
            QPointer child = static_cast<QChildEvent *>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [child, timer] {
                    if (auto *reply = qobject_cast<QNetworkReply *>(child.data()))
                        follow(reply, timer);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void follow(QNetworkReply *reply, const std::shared_ptr<QElapsedTimer> &timer)
    {
        connect(reply, &QNetworkReply::finished, reply, [reply, timer] {
            static const char *const methods[]{"", "HEAD", "GET", "PUT", "POST", "DELETE", "CUSTOM"};
            const int operation = int(reply->operation());
            const QByteArray method =
                reply->operation() == QNetworkAccessManager::CustomOperation
                    ? reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                    : QByteArray(methods[operation]);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl url = reply->url();
            Console::error(QStringLiteral("[debug] %1 %2%3 %4 %5 ms")
                               .arg(QString::fromLatin1(method), url.host(), url.path(),
                                    status ? QString::number(status) : QStringLiteral("-"),
                                    QString::number(timer->elapsed())));
        });
    }
};

} // namespace

void traceRequests()
{
    QNetworkAccessManager &manager = networkAccess();
    manager.installEventFilter(new RequestTrace(&manager));
}
