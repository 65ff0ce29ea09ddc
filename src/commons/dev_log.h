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
