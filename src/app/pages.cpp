#include "app/pages.h"

#include "commons/locator.h"
#include "app/shared_holders.h"
#include "app/views/home_view.h"
#include "app/views/splash_view.h"
#include "apple_development/apple_provider.h"
#include "apple_development/applications_provider.h"
#include "apple_development/views/apple_add_view.h"
#include "apple_development/views/apple_list_view.h"
#include "apple_development/views/application_form_view.h"
#include "apple_development/views/applications_list_view.h"
#include "app/route_arguments.h"
#include "builds/views/builds_view.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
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
    case AppRouter::Section::apple:
        Q_UNREACHABLE(); // every page of theirs exists
    case AppRouter::Section::team:
        options.title = l10n.teamTitle();
        options.subtitle = l10n.teamSubTitle();
        break;
    }
    return new BaseTabView(options);
}

// The page of a build until its detail page exists: its key and status.
QWidget *buildDetailPlaceholder(const QVariant &arguments)
{
    const Build build = arguments.value<BuildDetailRouteArgs>().buildObj;
    BaseTabView::Options options;
    options.showBackButton = true;
    options.section = AppRouter::Section::builds;
    options.title = build.key.value_or(QString());
    options.body = plainLabel(build.status.value_or(build.statusCode.value_or(QString())));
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
    case Route::BuildsRoute:
        return new BuildsView(holders.get<ApplicationsProvider>());
    case Route::BuildDetailRoute:
        return buildDetailPlaceholder(entry.arguments);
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
    default:
        return sectionHeaderPage(entry.route);
    }
}
