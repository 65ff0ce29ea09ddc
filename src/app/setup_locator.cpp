#include "app/setup_locator.h"

#include "app/app_router.h"
#include "app/locator.h"
#include "l10n/l10n.h"

void setupLocator()
{
    locator().setAllowReassignment(true);
    locator().registerLazySingleton<L10n>([] { return std::make_shared<L10n>(); });
    locator().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
}
