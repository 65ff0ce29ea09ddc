/*
 * Sets the static application properties. A default-constructed QSettings finds its storage by the
 * organization and application names, so changing either leaves preferences saved under the old
 * ones unread.
 */
#include "app/application_identity.h"

#include "app_version.h"

#include <QApplication>
#include <QIcon>

void setApplicationIdentity()
{
    QApplication::setApplicationName(QStringLiteral("tarnix-desktop"));
    QApplication::setApplicationDisplayName(QStringLiteral("tarnix-desktop"));
    QApplication::setApplicationVersion(QStringLiteral(TARNIX_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Tarnix"));
    QApplication::setDesktopFileName(QStringLiteral("io.tarnix.TarnixDesktop"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/img/app-icon.svg")));
}
