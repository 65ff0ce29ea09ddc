#include "commons/platform/qt_desktop_notifier.h"

// A message of the notification-area icon is what Windows shows as a toast.
void QtDesktopNotifier::notify(const QString &title, const QString &body)
{
    notifyInTray(title, body);
}
