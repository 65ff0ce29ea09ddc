#include "commons/platform/window_frames.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <dwmapi.h>

namespace {

// Known to the system from Windows 10 20H1 on; older ones ignore it.
constexpr DWORD useImmersiveDarkMode = 20;

// Tells the system of each window as its native window is made.
class DarkFrames : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow() && widget->testAttribute(Qt::WA_WState_Created)) {
                const BOOL dark = TRUE;
                DwmSetWindowAttribute(reinterpret_cast<HWND>(widget->winId()), useImmersiveDarkMode, &dark,
                                      sizeof dark);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void matchWindowFramesToTheme(QApplication &application)
{
    application.installEventFilter(new DarkFrames(&application));
}
