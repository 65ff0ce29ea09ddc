#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Appends the lines of one "log" event to `lines`. The event's data is one
// quoted text with backslash escapes; the lines it holds end with a line break,
// so that the next event starts on a line of its own.
void appendLogEventLines(QByteArrayView data, QByteArray &lines);
