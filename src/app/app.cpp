#include "app/app.h"

#include "app/app_router.h"
#include "app/locator.h"
#include "app/main_window.h"
#include "app/views/update_dialog.h"
#include "builds/build_provider.h"
#include "commons/platform/qt_dialog_presenter.h"
#include "commons/platform/qt_pickers.h"
#include "commons/platform/qt_toast_presenter.h"
#include "user/user_provider.h"

App::App()
    : m_router(locator().get<AppRouter>())
{
    m_holders.define<UserProvider>([] { return std::make_unique<UserProvider>(); });
    // The list holders that follow the signed-in user: profile, Apple, teams, builds, applications.
    m_holders.define<BuildProvider, UserProvider>(
        [](UserProvider &users) { return std::make_unique<BuildProvider>(users); },
        [](BuildProvider &builds, UserProvider &users) { builds.updateProviders(users); });
}

App::~App() = default;

void App::show()
{
    m_window = std::make_unique<MainWindow>(m_router, m_holders);
    // Toasts and dialogs appear over this window.
    locator().registerSingleton<ToastPresenter>(std::make_shared<QtToastPresenter>(m_window.get()));
    locator().registerSingleton<DialogPresenter>(std::make_shared<QtDialogPresenter>(m_window.get()));
    locator().registerSingleton<FilePicker>(std::make_shared<QtFilePicker>(m_window.get()));
    locator().registerSingleton<UpdatePrompter>(std::make_shared<QtUpdatePrompter>(m_window.get()));
    m_window->show();
}
