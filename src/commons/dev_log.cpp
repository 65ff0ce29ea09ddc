#include "commons/dev_log.h"

// Quiet below warnings unless asked for with QT_LOGGING_RULES="tarnix.dev.debug=true".
Q_LOGGING_CATEGORY(tarnixDev, "tarnix.dev", QtInfoMsg)

void devLog(const QString &line)
{
    qCDebug(tarnixDev).noquote() << line;
}

bool devLogEnabled()
{
    return tarnixDev().isDebugEnabled();
}

void devWarning(const QString &line)
{
    qCWarning(tarnixDev).noquote() << line;
}
