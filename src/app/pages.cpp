#include "app/pages.h"

#include "commons/locator.h"
#include "app/shared_holders.h"
#include "app/views/home_view.h"
#include "app/views/splash_view.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "l10n/l10n.h"
#include "user/user_provider.h"
#include "user/views/login_view.h"
#include "user/views/onboarding_form_view.h"
#include "user/views/register_view.h"

namespace {

using Route = AppRouter::Route;

// The page of a section whose screens are still to come: its header only.
QWidget *sectionHeaderPage(Route route)
{
    const L10n &l10n = locator().get<L10n>();
    BaseTabView::Options options;
    options.showBackButton = true;
    options.section = AppRouter::sectionOf(route);
    switch (*options.section) {
    case AppRouter::Section::profile:
        options.title = l10n.profileTitle();
        options.subtitle = l10n.profileSubTitle();
        break;
    case AppRouter::Section::builds:
        options.title = l10n.buildsListTitle();
        options.subtitle = l10n.buildsListSubTitle();
        options.learnMoreUrl = documentationUrl("reference_guide/index.html#build-type");
        break;
    case AppRouter::Section::applications:
        options.title = l10n.applicationsTitle();
        options.subtitle = l10n.applicationsSubTitle();
        options.learnMoreUrl = documentationUrl("tutorial/7_how_to_make_an_app_id_using_tarnix.html");
        break;
    case AppRouter::Section::apple:
        options.title = l10n.appleTitle();
        options.subtitle = l10n.appleSubTitle();
        break;
    case AppRouter::Section::team:
        options.title = l10n.teamTitle();
        options.subtitle = l10n.teamSubTitle();
        break;
    }
    return new BaseTabView(options);
}

} // namespace

QWidget *createPage(const AppRouter::Entry &entry, SharedHolders &holders)
{
    switch (entry.route) {
    case Route::SplashRoute:
        return new SplashView(holders.get<UserProvider>());
    case Route::LoginRoute:
        return new LoginView(holders.get<UserProvider>());
    case Route::RegisterRoute:
        return new RegisterView(holders.get<UserProvider>());
    case Route::OnboardingFormRoute:
        return new OnboardingFormView;
    case Route::HomeRoute:
        return new HomeView(holders);
    default:
        return sectionHeaderPage(entry.route);
    }
}
