/*
 * Fills the widget with a radial gradient worked out from its current size at each paint.
 */
#include "commons/widgets/radial_backdrop.h"

#include "styles/colors.h"

#include <QPainter>
#include <QRadialGradient>

RadialBackdrop::RadialBackdrop(QWidget *parent)
    : QWidget(parent)
{
    // Qt then skips erasing the background, so paintEvent must cover the full rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RadialBackdrop::paintEvent(QPaintEvent *)
{
    const QPointF centre(width() / 2.0, height() / 2.0 - 0.05 * height());
    const qreal radius = 0.6 * std::min(width(), height());
    QRadialGradient gradient(centre, std::max<qreal>(radius, 1));
    gradient.setColorAt(0, Colors::backdropCentre);
    gradient.setColorAt(1, Qt::black);

    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}
