#include "app/app.h"
#include "app/application_identity.h"
#include "app/command_line.h"
#include "app/desktop_platform.h"
#include "app/locale_resolution.h"
#include "app/setup_locator.h"
#include "commons/dev_log.h"
#include "commons/platform/developer_log_file.h"
#include "commons/platform/window_frames.h"
#include "commons/widgets/accessibility.h"
#include "l10n/app_localization_delegate.h"
#include "styles/theme.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    setApplicationIdentity();
    if (!applyCommandLine(application))
        return 1;
    if (const QString logFile = developerLogFile(); !logFile.isEmpty())
        writeDevLogToFile(logFile);

    setupLocator();

    const AppLocalizationDelegate localization;
    const QLocale locale = resolveLocale(QLocale::system(), AppLocalizationDelegate::supportedLocales());
    QLocale::setDefault(locale);
    localization.load(locale);

    Theme::apply(application);
    matchWindowFramesToTheme(application);
    installAccessibility();

    App app;
    registerDesktopPlatform(app.window());
    app.show();
    return QApplication::exec();
}
