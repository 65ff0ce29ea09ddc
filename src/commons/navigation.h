#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

// The screens of the client and the sections of the home screen.
namespace Routes {
Q_NAMESPACE

enum class Route {
    SplashRoute,
    LoginRoute,
    RegisterRoute,
    OnboardingFormRoute,
    HomeRoute,
    ProfileHomeRoute,
    ProfileDetailRoute,
    BuildsHomeRoute,
    BuildsListRoute,
    BuildsRoute,
    BuildDetailRoute,
    ApplicationsHomeRoute,
    ApplicationsListRoute,
    ApplicationsCreateRoute,
    ApplicationsImportRoute,
    AppleHomeRoute,
    AppleListRoute,
    AppleAddRoute,
    TeamHomeRoute,
    TeamListRoute,
    TeamDetailRoute,
};
Q_ENUM_NS(Route)

// The home screen's sections, in the order of their tabs.
enum class Section { profile, builds, applications, apple, team };
Q_ENUM_NS(Section)

inline constexpr int sectionCount = 5;

} // namespace Routes

// How screens move between routes. Features navigate through this interface,
// found in the locator; the application's router implements it.
class Navigation {
public:
    using Route = Routes::Route;
    using Section = Routes::Section;

    virtual ~Navigation() = default;

    virtual void push(Route route, QVariant arguments = {}) = 0;
    virtual void replace(Route route, QVariant arguments = {}) = 0;
    virtual void replaceAll(const QList<Route> &routes) = 0;
    // Goes to `route` wherever it lies, activating its section's tab.
    virtual void navigate(Route route, QVariant arguments = {}) = 0;
    // Back one page in the active section, or on the root stack outside home.
    virtual bool canPop() const = 0;
    // Whether the stack of `section` holds a page under its top one.
    virtual bool canPop(Section section) const = 0;
    virtual void pop() = 0;
};
