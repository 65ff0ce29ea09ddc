#pragma once

#include <QString>

// Tells the user something while the window is not in front: the desktop's
// notification; registered in the locator.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual void notify(const QString &title, const QString &body) = 0;
};
