#pragma once

#include <QLoggingCategory>

// The developer log: diagnostics for developers, never shown to the user.
// Response bodies, tokens, passwords and keys never go here.
Q_DECLARE_LOGGING_CATEGORY(tarnixDev)

// One line of the developer log. Also usable inside coroutines, where g++ 12
// rejects the logging macros' string literals.
void devLog(const QString &line);
void devWarning(const QString &line);
// Whether devLog() lines go anywhere: lets a caller skip building costly ones.
bool devLogEnabled();

// From now on, every line of the log (and Qt's own messages) is also appended to
// the file at `path` (instead of an earlier one), its folder made when missing; a
// file that has grown past `limit` bytes is started afresh, and one run writes at
// most that much into it. False when the file cannot be opened: then no file
// takes the lines.
bool writeDevLogToFile(const QString &path, qint64 limit = 8 * 1024 * 1024);
