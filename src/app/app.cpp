/*
 * Wires the application's state holders together and gives them, with the router, to the main
 * window. Each definition names a holder, the holders it depends on and how to make it; those with
 * dependencies also say how to pass these on to it.
 */
#include "app/app.h"

#include "app/app_router.h"
#include "app/main_window.h"
#include "apple_development/apple_provider.h"
#include "apple_development/applications_provider.h"
#include "builds/build_provider.h"
#include "commons/locator.h"
#include "profile/profile_provider.h"
#include "team/team_provider.h"
#include "user/user_provider.h"

App::App()
    : m_router(locator().get<AppRouter>())
{
    m_holders.define<UserProvider>([] { return std::make_unique<UserProvider>(); });
    // The list holders that follow the signed-in user: profile, Apple, teams, builds, applications.
    m_holders.define<AppleProvider, UserProvider>(
        [](UserProvider &) { return std::make_unique<AppleProvider>(); },
        [](AppleProvider &accounts, UserProvider &users) { accounts.updateProviders(users); });
    m_holders.define<TeamProvider, UserProvider>(
        [](UserProvider &) { return std::make_unique<TeamProvider>(); },
        [](TeamProvider &teams, UserProvider &users) { teams.updateProviders(users); });
    // Unlike the other holders, this one needs the user holder when it is made, not just in its
    // updates.
    m_holders.define<BuildProvider, UserProvider>(
        [](UserProvider &users) { return std::make_unique<BuildProvider>(users); },
        [](BuildProvider &builds, UserProvider &users) { builds.updateProviders(users); });
    m_holders.define<ApplicationsProvider, UserProvider, AppleProvider>(
        [](UserProvider &, AppleProvider &) { return std::make_unique<ApplicationsProvider>(); },
        [](ApplicationsProvider &applications, UserProvider &users, AppleProvider &accounts) {
            applications.updateProviders(users, accounts);
        });
    m_holders.define<ProfileProvider, UserProvider>(
        [](UserProvider &) { return std::make_unique<ProfileProvider>(); },
        [](ProfileProvider &apiKeys, UserProvider &users) { apiKeys.updateProviders(users); });
    // Made last, when every holder type the window may ask for has been defined.
    m_window = std::make_unique<MainWindow>(m_router, m_holders);
}

// Defined here because deleting the window needs the complete MainWindow type.
App::~App() = default;

// The window still belongs to App: callers must not delete it or use it after App has gone.
QWidget *App::window() const
{
    return m_window.get();
}

void App::show()
{
    m_window->show();
}
