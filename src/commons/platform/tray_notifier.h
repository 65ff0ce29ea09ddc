#pragma once

#include "commons/platform/desktop_notifier.h"

#include <memory>

class QSystemTrayIcon;

// A message of the system tray: on Windows, the system's own toast.
class TrayNotifier : public DesktopNotifier {
public:
    TrayNotifier();
    ~TrayNotifier() override;
    void notify(const QString &title, const QString &body) override;

private:
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
};
