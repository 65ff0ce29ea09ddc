#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

// Saves what a widget shows into $TARNIX_SCREENSHOTS, for a look at the screens after a run.
inline void keepScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("TARNIX_SCREENSHOTS");
    QCoreApplication::processEvents(); // pending layouts
    if (!folder.isEmpty())
        widget->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}
