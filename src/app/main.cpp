#include "app/app.h"
#include "app/locale_resolution.h"
#include "app/locator.h"
#include "app/setup_locator.h"
#include "commons/platform/keychain_secret_store.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/platform/qt_pickers.h"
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
    locator().registerSingleton<SecretStore>(std::make_shared<KeychainSecretStore>());
    locator().registerSingleton<UrlLauncher>(std::make_shared<QtUrlLauncher>());
    locator().registerSingleton<Clipboard>(std::make_shared<QtClipboard>());

    const AppLocalizationDelegate localization;
    const QLocale locale = resolveLocale(QLocale::system(), AppLocalizationDelegate::supportedLocales());
    QLocale::setDefault(locale);
    localization.load(locale);

    Theme::apply(application);

    App app;
    app.show();
    return QApplication::exec();
}
