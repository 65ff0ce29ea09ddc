/*
 * Keeps the page stacks behind the window and decides, through the route table, which one a route
 * belongs on: a route with a section goes on that section's stack, one without on the root stack.
 * Navigation calls edit the stack first and emit the matching signal last, so a listener reads the
 * finished state. The code relies on no stack being empty: top(), replace() and pop() use the last
 * entry without a check.
 */
#include "app/app_router.h"

#include <QHash>

namespace {

using Route = AppRouter::Route;
using Section = AppRouter::Section;

struct RouteInfo {
    QString path;
    std::optional<Section> section;
};

// Built on first use, then shared. Section paths are relative and repeat ("list" serves
// applications, apple and team), so a path alone does not identify a route. A route absent from
// the table would come back with an empty path and no section, and push() would treat it as a root
// page.
const QHash<Route, RouteInfo> &routeTable()
{
    static const QHash<Route, RouteInfo> table{
        {Route::SplashRoute, {"/", {}}},
        {Route::LoginRoute, {"/login", {}}},
        {Route::RegisterRoute, {"/register", {}}},
        {Route::OnboardingFormRoute, {"/onboarding_form", {}}},
        {Route::HomeRoute, {"/home", {}}},
        {Route::ProfileHomeRoute, {"profile", Section::profile}},
        {Route::ProfileDetailRoute, {"detail", Section::profile}},
        {Route::BuildsHomeRoute, {"builds", Section::builds}},
        {Route::BuildsListRoute, {"builds/list", Section::builds}},
        {Route::BuildsRoute, {"builds/start", Section::builds}},
        {Route::BuildDetailRoute, {"build/:build", Section::builds}},
        {Route::ApplicationsHomeRoute, {"applications", Section::applications}},
        {Route::ApplicationsListRoute, {"list", Section::applications}},
        {Route::ApplicationsCreateRoute, {"create", Section::applications}},
        {Route::ApplicationsImportRoute, {"import", Section::applications}},
        {Route::AppleHomeRoute, {"apple", Section::apple}},
        {Route::AppleListRoute, {"list", Section::apple}},
        {Route::AppleAddRoute, {"add", Section::apple}},
        {Route::TeamHomeRoute, {"team", Section::team}},
        {Route::TeamListRoute, {"list", Section::team}},
        {Route::TeamDetailRoute, {"detail", Section::team}},
    };
    return table;
}

// The page a section shows first: the target of its "" redirect.
Route firstPageOf(Section section)
{
    switch (section) {
    case Section::profile:
        return Route::ProfileDetailRoute;
    case Section::builds:
        return Route::BuildsListRoute;
    case Section::applications:
        return Route::ApplicationsListRoute;
    case Section::apple:
        return Route::AppleListRoute;
    case Section::team:
        return Route::TeamListRoute;
    }
    Q_UNREACHABLE();
}

// These routes stand for a whole section. Only navigate() turns them into the section's first
// page; push() and replace() stack a route as given.
bool isSectionHome(Route route)
{
    return route == Route::ProfileHomeRoute || route == Route::BuildsHomeRoute || route == Route::ApplicationsHomeRoute
           || route == Route::AppleHomeRoute || route == Route::TeamHomeRoute;
}

} // namespace

AppRouter::AppRouter(QObject *parent)
    : QObject(parent)
{
    m_root.append(entry(Route::SplashRoute));
    resetSections();
}

QString AppRouter::path(Route route)
{
    return routeTable().value(route).path;
}

std::optional<Section> AppRouter::sectionOf(Route route)
{
    return routeTable().value(route).section;
}

// The counter only grows, so replacing a page with one of the same route still yields a new id.
AppRouter::Entry AppRouter::entry(Route route, QVariant arguments)
{
    return Entry{route, std::move(arguments), m_nextId++};
}

// Emits nothing itself. The constructor calls it too, so each section has a page before home is
// first shown.
void AppRouter::resetSections()
{
    for (int index = 0; index < sectionCount; ++index)
        m_sections[index] = {entry(firstPageOf(Section(index)))};
    m_activeSection = Section::builds;
}

// A section page is stacked without making its section the active one; navigate() does both.
void AppRouter::push(Route route, QVariant arguments)
{
    if (const auto section = sectionOf(route)) {
        m_sections[int(*section)].append(entry(route, std::move(arguments)));
        emit sectionStackChanged(*section);
        return;
    }
    // Reset before the signal goes out, so that whoever answers stackChanged() finds fresh
    // sections, not those of an earlier visit.
    if (route == Route::HomeRoute)
        resetSections();
    m_root.append(entry(route, std::move(arguments)));
    emit stackChanged();
}

void AppRouter::replace(Route route, QVariant arguments)
{
    // A section page replaces the top of its section's stack (one form by another).
    if (const auto section = sectionOf(route)) {
        m_sections[int(*section)].last() = entry(route, std::move(arguments));
        emit sectionStackChanged(*section);
        return;
    }
    if (route == Route::HomeRoute)
        resetSections();
    m_root.last() = entry(route, std::move(arguments));
    emit stackChanged();
}

void AppRouter::replaceAll(const QList<Route> &routes)
{
    // The routes go straight onto the root stack with no look at their section, so the list may
    // hold only root routes.
    Q_ASSERT(!routes.isEmpty());
    m_root.clear();
    for (Route route : routes)
        m_root.append(entry(route));
    resetSections();
    emit stackChanged();
}

void AppRouter::navigate(Route route, QVariant arguments)
{
    const auto section = sectionOf(route);
    if (!section) {
        push(route, std::move(arguments));
        return;
    }
    QList<Entry> &stack = m_sections[int(*section)];
    // With [list, detail, start] on the builds stack, BuildsHomeRoute becomes BuildsListRoute, is
    // found at index 0, and the two pages above it are dropped. Valid arguments prevent this
    // reuse: the page may show something else, so a new one is stacked.
    const Route target = isSectionHome(route) ? firstPageOf(*section) : route;
    const auto existing =
        std::find_if(stack.begin(), stack.end(), [&](const Entry &page) { return page.route == target; });
    if (existing != stack.end() && !arguments.isValid())
        stack.erase(existing + 1, stack.end());
    else
        stack.append(entry(target, std::move(arguments)));
    // The stack is announced before the section switch, so a listener to the switch sees the
    // target page in place.
    emit sectionStackChanged(*section);
    setActiveSection(*section);
}

bool AppRouter::canPop() const
{
    // While home is on top only the active section counts, so pop() cannot remove home even if
    // root pages lie beneath it.
    return homeIsShown() ? canPop(m_activeSection) : m_root.size() > 1;
}

bool AppRouter::canPop(Section section) const
{
    return m_sections[int(section)].size() > 1;
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    if (homeIsShown()) {
        m_sections[int(m_activeSection)].removeLast();
        emit sectionStackChanged(m_activeSection);
        return;
    }
    m_root.removeLast();
    emit stackChanged();
}

void AppRouter::setActiveSection(Section section)
{
    // Staying silent on no change lets a listener set the section again without a signal loop.
    if (m_activeSection == section)
        return;
    m_activeSection = section;
    emit activeSectionChanged(section);
}
