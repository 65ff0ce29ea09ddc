/*
 * Makes a new tray-based notifier on each call; callers share nothing.
 */
#include "commons/platform/system_notifier.h"

#include "commons/platform/tray_notifier.h"

std::shared_ptr<DesktopNotifier> systemNotifier()
{
    return std::make_shared<TrayNotifier>();
}
