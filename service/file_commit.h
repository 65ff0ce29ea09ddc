#pragma once

#include <QFile>
#include <QString>

// The two steps of a durable replacement that Qt leaves to the system.

// Waits until what was written to `file` is on the disk.
bool flushToDisk(QFile &file);
// Moves `from` over `to` in one step, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to);
