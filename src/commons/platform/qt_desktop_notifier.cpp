#include "commons/platform/qt_desktop_notifier.h"

QtDesktopNotifier::QtDesktopNotifier() = default;

QtDesktopNotifier::~QtDesktopNotifier()
{
    delete m_trayIcon;
}

void QtDesktopNotifier::notify(const QString &title, const QString &body)
{
    notifyInTray(title, body);
}

void QtDesktopNotifier::notifyInTray(const QString &, const QString &) {}
