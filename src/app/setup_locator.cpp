/*
 * Registers the services that need no window, so main() can call it before the App exists.
 */
#include "app/setup_locator.h"

#include "app/app_router.h"
#include "commons/locator.h"
#include "commons/platform/clock.h"
#include "l10n/l10n.h"
#include "user/token_manager.h"

void setupLocator()
{
    locator().setAllowReassignment(true);
    locator().registerLazySingleton<L10n>([] { return std::make_shared<L10n>(); });
    // The Navigation entry below points at this same router through a shared_ptr with no owner, so
    // it never deletes it and the router is freed once.
    locator().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
    // Features navigate through the router without knowing it; the locator owns it.
    locator().registerLazySingleton<Navigation>(
        [] { return std::shared_ptr<Navigation>(std::shared_ptr<void>(), &locator().get<AppRouter>()); });
    locator().registerSingleton<TokenSource>(std::make_shared<RegisteredTokenSource>());
    locator().registerSingleton<Clock>(std::make_shared<QtClock>());
}
