#pragma once

#include "commons/platform/desktop_notifier.h"

#include <QPointer>
#include <QSystemTrayIcon>

// The desktop's notifications over D-Bus (org.freedesktop.Notifications); where
// the session bus has no such service, a balloon of the system tray.
class QtDesktopNotifier : public DesktopNotifier {
public:
    QtDesktopNotifier();
    ~QtDesktopNotifier() override;
    void notify(const QString &title, const QString &body) override;

private:
    void notifyInTray(const QString &title, const QString &body);

    QPointer<QSystemTrayIcon> m_trayIcon;
};
