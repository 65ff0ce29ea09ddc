/*
 * Binds each platform interface to its desktop implementation in the locator. Those that show
 * something over the window, or watch it close, receive the window pointer, so the window has to
 * exist first. main() therefore calls this between building the App and showing it, and code that
 * runs while the App is being built cannot yet find these instances in the locator.
 */
#include "app/desktop_platform.h"

#include "app/views/update_dialog.h"
#include "commons/locator.h"
#include "commons/platform/keychain_secret_store.h"
#include "commons/platform/qt_desktop_notifier.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/platform/qt_pickers.h"
#include "commons/platform/qt_toast_presenter.h"
#include "commons/platform/qt_window_close.h"

void registerDesktopPlatform(QWidget *window)
{
    locator().registerSingleton<SecretStore>(std::make_shared<KeychainSecretStore>());
    locator().registerSingleton<UrlLauncher>(std::make_shared<QtUrlLauncher>());
    locator().registerSingleton<Clipboard>(std::make_shared<QtClipboard>());
    locator().registerSingleton<ToastPresenter>(std::make_shared<QtToastPresenter>(window));
    locator().registerSingleton<DialogPresenter>(std::make_shared<QtDialogPresenter>(window));
    locator().registerSingleton<FilePicker>(std::make_shared<QtFilePicker>(window));
    locator().registerSingleton<DesktopNotifier>(std::make_shared<QtDesktopNotifier>());
    locator().registerSingleton<UpdatePrompter>(std::make_shared<QtUpdatePrompter>(window));
    locator().registerSingleton<WindowCloseInterception>(std::make_shared<QtWindowCloseInterception>(window));
}
