/*
 * Shows a message through a tray icon that is created on first use and kept for later messages.
 */
#include "commons/platform/qt_desktop_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

QtDesktopNotifier::QtDesktopNotifier() = default;

// Defined here because the header only declares QSystemTrayIcon, which unique_ptr must see whole
// to delete.
QtDesktopNotifier::~QtDesktopNotifier() = default;

void QtDesktopNotifier::notifyInTray(const QString &title, const QString &body)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_trayIcon) {
        m_trayIcon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
        m_trayIcon->show();
    }
    m_trayIcon->showMessage(title, body, QSystemTrayIcon::Information);
}
