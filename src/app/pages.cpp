/*
 * Turns a stack entry into the widget that shows it. createPage() picks the view by route, fetches
 * the shared holders that view needs, which creates them on first request, and unpacks the entry's
 * arguments where the route has some. The section home routes have no case of their own and fall
 * through to a header page, which only the builds section has.
 */
#include "app/pages.h"

#include "app/route_arguments.h"
#include "app/shared_holders.h"
#include "app/views/home_view.h"
#include "app/views/splash_view.h"
#include "apple_development/apple_provider.h"
#include "apple_development/applications_provider.h"
#include "apple_development/views/apple_add_view.h"
#include "apple_development/views/apple_list_view.h"
#include "apple_development/views/application_form_view.h"
#include "apple_development/views/applications_list_view.h"
#include "builds/build_provider.h"
#include "builds/views/build_detail_view.h"
#include "builds/views/builds_list_view.h"
#include "commons/locator.h"
#include "builds/views/builds_view.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
#include "profile/profile_provider.h"
#include "profile/views/profile_detail_view.h"
#include "team/team_provider.h"
#include "team/views/team_detail_view.h"
#include "team/views/team_list_view.h"
#include "user/user_provider.h"
#include "user/views/login_view.h"
#include "user/views/onboarding_form_view.h"
#include "user/views/register_view.h"

#include <QLabel>

namespace {

using Route = AppRouter::Route;

// The page of a section whose screens are still to come: its header only.
QWidget *sectionHeaderPage(Route route)
{
    const L10n &l10n = locator().get<L10n>();
    BaseTabView::Options options;
    options.showBackButton = true;
    options.section = AppRouter::sectionOf(route);
    // The section is read unchecked, so only a route that belongs to a section may get here.
    switch (*options.section) {
    case AppRouter::Section::builds:
        options.title = l10n.buildsListTitle();
        options.subtitle = l10n.buildsListSubTitle();
        options.learnMoreUrl = documentationUrl("reference_guide/index.html#build-type");
        break;
    case AppRouter::Section::profile:
    case AppRouter::Section::applications:
    case AppRouter::Section::apple:
    case AppRouter::Section::team:
        Q_UNREACHABLE(); // every page of theirs exists
    }
    return new BaseTabView(options);
}

// A listed build's detail page, told that it opens from the list.
void openBuildFromList(const Build &build)
{
    // The route belongs to the builds section, so the page lands on that section's stack, above
    // the list. The null optional means there is no tunnel information to pass on; the final true
    // comes back in createPage() as previewFromList.
    locator().get<Navigation>().push(Route::BuildDetailRoute,
                                     QVariant::fromValue(BuildDetailRouteArgs{build, std::nullopt, true}));
}

} // namespace

// The widget is created without a parent, so the caller has to take it over. A new route needs a
// case here: the default branch keeps the compiler from warning about a missing one, and
// sectionHeaderPage() can build a page only for the builds section.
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
        // Home receives the whole set of holders, while the other pages get just the ones they
        // use.
        return new HomeView(holders);
    case Route::ProfileDetailRoute:
        return new ProfileDetailView(holders.get<ProfileProvider>(), holders.get<UserProvider>());
    case Route::BuildsListRoute:
        return new BuildsListView(holders.get<BuildProvider>(), &openBuildFromList);
    case Route::BuildsRoute:
        return new BuildsView(holders.get<ApplicationsProvider>());
    case Route::AppleListRoute:
        return new AppleListView(holders.get<AppleProvider>());
    case Route::AppleAddRoute:
        return new AppleAddView(holders.get<AppleProvider>());
    case Route::ApplicationsListRoute:
        return new ApplicationsListView(holders.get<ApplicationsProvider>());
    case Route::ApplicationsCreateRoute:
        return new ApplicationsCreateView(holders.get<ApplicationsProvider>(), holders.get<AppleProvider>());
    case Route::ApplicationsImportRoute:
        return new ApplicationsImportView(holders.get<ApplicationsProvider>(), holders.get<AppleProvider>());
    case Route::TeamListRoute:
        return new TeamListView(holders.get<TeamProvider>());
    case Route::TeamDetailRoute:
        // value() gives a default-constructed object when the entry holds no arguments of this
        // type, so a push without them shows an empty team and raises no error.
        return new TeamDetailView(entry.arguments.value<TeamDetailRouteArgs>().team,
                                  {holders.get<UserProvider>(), holders.get<TeamProvider>(),
                                   holders.get<ApplicationsProvider>(), holders.get<AppleProvider>()});
    // The same holds here: all three values come from the arguments given to push(), and missing
    // ones turn into defaults.
    case Route::BuildDetailRoute: {
        const auto arguments = entry.arguments.value<BuildDetailRouteArgs>();
        return new BuildDetailView(holders.get<BuildProvider>(), holders.get<UserProvider>(), arguments.buildObj,
                                   arguments.tunnelInformation, arguments.previewFromList);
    }
    default:
        return sectionHeaderPage(entry.route);
    }
}
