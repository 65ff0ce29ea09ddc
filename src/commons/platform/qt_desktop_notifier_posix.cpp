#include "commons/platform/qt_desktop_notifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int serverDefaultTimeout = -1;

} // namespace

void QtDesktopNotifier::notify(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        notifyInTray(title, body);
        return;
    }
    QDBusInterface notifications(notificationsService, notificationsPath, notificationsService, bus);
    // Notification servers read the body as markup; the text is shown as written.
    const QString plainBody = body.toHtmlEscaped();
    const QDBusPendingCall call = notifications.asyncCall(
        QStringLiteral("Notify"), QApplication::applicationDisplayName(), uint(0), QApplication::applicationName(),
        title, plainBody, QStringList(), QVariantMap(), serverDefaultTimeout);
    // Asked without waiting: a bus without the service answers with an error, and the tray takes over.
    auto *watcher = new QDBusPendingCallWatcher(call, &m_context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context, [this, watcher, title, body] {
        watcher->deleteLater();
        if (watcher->isError())
            notifyInTray(title, body);
    });
}
