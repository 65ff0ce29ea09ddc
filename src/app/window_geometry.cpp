/*
 * Stores a window's geometry under one settings key and restores it, falling back to a centred
 * default when restoreGeometry() rejects the value, as it does an empty one.
 */
#include "app/window_geometry.h"

#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
constexpr QSize firstRunSize{1280, 800};
constexpr QSize minimumSize{960, 640};

} // namespace

namespace WindowGeometry {

void restore(QWidget &window)
{
    const QRect available = window.screen()->availableGeometry();
    // On an available area of 1024×600 the minimum becomes 960×600, so the window can still fit.
    window.setMinimumSize(minimumSize.boundedTo(available.size()));
    if (window.restoreGeometry(QSettings().value(geometryKey).toByteArray()))
        return;
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, firstRunSize.boundedTo(available.size()), available));
}

void save(const QWidget &window)
{
    QSettings().setValue(geometryKey, window.saveGeometry());
}

} // namespace WindowGeometry
