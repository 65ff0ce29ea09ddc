#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// A bundled icon (`assets/img/icons/icon--<name>.svg`) drawn in one colour.
QIcon tintedIcon(const QString &name, const QColor &color, int size = 30);
