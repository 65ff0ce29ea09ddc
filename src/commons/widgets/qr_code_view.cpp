#include "commons/widgets/qr_code_view.h"

#include "commons/utils/qr_modules.h"

#include <QPainter>

QrCodeView::QrCodeView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void QrCodeView::setText(const QString &text)
{
    m_modules.clear();
    update();
    // What a reader cannot scan, a screen reader says.
    setAccessibleDescription(text);
    if (!text.isEmpty())
        m_modules = qrModules(text);
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    if (m_modules.empty())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Whole pixels per module, so that neighbouring modules neither overlap nor leave seams.
    const int size = int(m_modules.size());
    const int module = qMax(1, qMin(width(), height()) / (size + 2 * qrQuietZone));
    const QPoint origin((width() - size * module) / 2, (height() - size * module) / 2);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (m_modules[y][x])
                painter.fillRect(QRect(origin + QPoint(x, y) * module, QSize(module, module)), Qt::black);
        }
    }
}
