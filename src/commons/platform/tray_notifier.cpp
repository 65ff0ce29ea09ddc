/*
 * Shows messages through a tray icon made for the first one and reused afterwards; without a tray
 * they are dropped.
 */
#include "commons/platform/tray_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

TrayNotifier::TrayNotifier() = default;

// Defined here because deleting the icon needs the complete QSystemTrayIcon.
TrayNotifier::~TrayNotifier() = default;

void TrayNotifier::notify(const QString &title, const QString &body)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_trayIcon) {
        m_trayIcon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
        m_trayIcon->show();
    }
    m_trayIcon->showMessage(title, body, QSystemTrayIcon::Information);
}
