#include "app/app.h"
#include "app/desktop_platform.h"
#include "app/locale_resolution.h"
#include "app/setup_locator.h"
#include "l10n/app_localization_delegate.h"
#include "styles/theme.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnix-desktop"));
    QApplication::setApplicationDisplayName(QStringLiteral("tarnix-desktop"));
    QApplication::setApplicationVersion(QStringLiteral(TARNIX_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Tarnix"));

    setupLocator();

    const AppLocalizationDelegate localization;
    const QLocale locale = resolveLocale(QLocale::system(), AppLocalizationDelegate::supportedLocales());
    QLocale::setDefault(locale);
    localization.load(locale);

    Theme::apply(application);

    App app;
    registerDesktopPlatform(app.window());
    app.show();
    return QApplication::exec();
}
