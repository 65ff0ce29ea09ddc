#pragma once

#include "commons/platform/desktop_notifier.h"
#include "commons/platform/tray_notifier.h"

#include <QObject>

// The desktop's notifications over D-Bus (org.freedesktop.Notifications); where
// the session bus has no such service, or no session bus at all, a message of
// the system tray. Built where there is D-Bus only.
class QtDesktopNotifier : public DesktopNotifier {
public:
    QtDesktopNotifier();
    ~QtDesktopNotifier() override;
    void notify(const QString &title, const QString &body) override;

private:
    // Drops the answers of calls still on the bus once this notifier is gone.
    QObject m_context;
    TrayNotifier m_tray;
};
