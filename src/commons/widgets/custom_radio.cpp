/*
 * Paints the selector from the checked state that ControlledButton keeps in step with the
 * controller.
 */
#include "commons/widgets/custom_radio.h"

#include "styles/colors.h"

#include <QPainter>

CustomRadio::CustomRadio(const QString &accessibleName, QWidget *parent)
    : ControlledButton<QAbstractButton>(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    setFixedSize(sizeHint());
}

void CustomRadio::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor color = isChecked() ? Colors::accent : Colors::white;
    painter.setPen(QPen(color, 1));
    // The radius of 7.5 gives the 15-pixel ring; the focus circle of radius 10 still fits the
    // 21-pixel square around its centre at 10.5.
    painter.drawEllipse(centre, 7.5, 7.5);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Colors::accent);
        painter.drawEllipse(centre, 5, 5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Colors::secondaryText, 1, Qt::DotLine));
        // Without this reset the focus circle of a checked button would be filled and cover the
        // dot.
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 10, 10);
    }
}
