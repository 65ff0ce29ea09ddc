/*
 * Filters the window's events and, while closing is prevented, swallows its close event and emits
 * a signal instead.
 */
#include "commons/platform/qt_window_close.h"

#include <QEvent>

QtWindowCloseInterception::QtWindowCloseInterception(QWidget *window)
    : m_window(window)
{
    window->installEventFilter(this);
}

void QtWindowCloseInterception::closeForGood()
{
    // Cleared first, because close() sends its event through this same filter.
    m_prevent = false;
    if (m_window)
        m_window->close();
}

bool QtWindowCloseInterception::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close || !m_prevent)
        return false;
    event->ignore();
    emit closeRequested();
    return true;
}
