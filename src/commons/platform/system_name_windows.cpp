/*
 * Answers with a constant, without asking the system at run time.
 */
#include "commons/platform/system_name.h"

QString systemName()
{
    return QStringLiteral("windows");
}
