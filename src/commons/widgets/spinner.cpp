/*
 * Draws a three-quarter arc whose angle a timer advances; the timer starts on show and stops on
 * hide, so a hidden spinner asks for no repaints.
 */
#include "commons/widgets/spinner.h"

#include "styles/colors.h"

#include <QPainter>
#include <QTimer>

Spinner::Spinner(int size, int strokeWidth, QWidget *parent)
    : QWidget(parent)
    , m_strokeWidth(strokeWidth)
    , m_timer(new QTimer(this))
{
    setFixedSize(size, size);
    setAccessibleName(tr("Loading"));
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 6 degrees per 16 ms tick makes 60 ticks a turn, about one second.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent *)
{
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Colors::accent, m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = m_strokeWidth / 2.0 + 1;
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
    // turns clockwise.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16, 270 * 16);
}
