#pragma once

#include <QList>
#include <QLocale>

// The system locale when its language is supported, English otherwise (also when
// the system reports no locale, which Qt gives as the "C" locale).
QLocale resolveLocale(const QLocale &system, const QList<QLocale> &supported);
