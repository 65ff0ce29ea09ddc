#pragma once

#include "commons/platform/desktop_notifier.h"

#include <memory>

// The system's own notifications: the desktop's notification service over D-Bus
// on Linux, the tray's toast on Windows. Each system has its own source, chosen
// at build time.
std::shared_ptr<DesktopNotifier> systemNotifier();
