#include "commons/platform/clock.h"

#include <QCoreApplication>
#include <QTimer>

void QtClock::callAfter(std::chrono::milliseconds delay, std::function<void()> call)
{
    // Tied to the application, so a call still due at exit is dropped with it.
    QTimer::singleShot(delay, QCoreApplication::instance(), std::move(call));
}
