/*
 * Passes on Qt's kernel name, except that "darwin" becomes "macos".
 */
#include "commons/platform/system_name.h"

#include <QSysInfo>

QString systemName()
{
    const QString kernel = QSysInfo::kernelType();
    return kernel == u"darwin" ? QStringLiteral("macos") : kernel;
}
