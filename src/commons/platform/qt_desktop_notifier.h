#pragma once

#include "commons/platform/desktop_notifier.h"

#include <QObject>

#include <memory>

class QSystemTrayIcon;

// On Linux the desktop's notifications over D-Bus (org.freedesktop.Notifications);
// where the session bus has no such service, or no session bus at all, and on
// Windows, a message of the system tray.
class QtDesktopNotifier : public DesktopNotifier {
public:
    QtDesktopNotifier();
    ~QtDesktopNotifier() override;
    void notify(const QString &title, const QString &body) override;

private:
    void notifyInTray(const QString &title, const QString &body);

    // Drops the answers of calls still on the bus once this notifier is gone.
    QObject m_context;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
};
