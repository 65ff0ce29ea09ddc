/*
 * Renders a bundled SVG at two scales and recolours each pixmap through its own alpha.
 */
#include "styles/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon tintedIcon(const QString &name, const QColor &color, int size)
{
    QSvgRenderer renderer(QStringLiteral(":/img/icons/icon--%1.svg").arg(name));
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Weights the fill by the alpha already drawn, so only the icon's shape takes the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        // Set after painting, which thus works in real pixels: at size 30 the second pixmap is 60
        // pixels wide but counts as 30.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}
