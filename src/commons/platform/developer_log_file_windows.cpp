#include "commons/platform/developer_log_file.h"

#include <QStandardPaths>

QString developerLogFile()
{
    // The generic data location is %LOCALAPPDATA% itself on Windows.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Tarnix/developer.log");
}
