/*
 * Derives the page's state from the shared provider on each call and keeps no copy of it, so the
 * two cannot disagree. The actions only start a fetch or hand over to navigation, the URL launcher
 * or the given callback.
 */
#include "builds/view_models/builds_list_view_model.h"

#include "builds/build_provider.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/url_launcher.h"

BuildsListViewModel::BuildsListViewModel(BuildProvider &buildProvider, OpenBuild openBuild, QObject *parent)
    : QObject(parent)
    , m_buildProvider(buildProvider)
    , m_openBuild(std::move(openBuild))
{
}

BuildsListViewModel::State BuildsListViewModel::state() const
{
    // Checked first, so a refresh shows as loading even while an earlier list is still held, and a
    // list that is merely not there yet is not taken for an error.
    if (m_buildProvider.loading())
        return State::loading;
    if (!m_buildProvider.builds())
        return State::error;
    return m_buildProvider.hasBuilds() ? State::list : State::empty;
}

void BuildsListViewModel::refresh()
{
    // The fetch belongs to the shared list, so it ends even when the page goes.
    startDetached(m_buildProvider.fetchBuilds(), &m_buildProvider);
}

void BuildsListViewModel::openStartForm()
{
    locator().get<Navigation>().push(Navigation::Route::BuildsRoute);
}

void BuildsListViewModel::openLinkAccount()
{
    locator().get<Navigation>().navigate(Navigation::Route::AppleAddRoute);
}

void BuildsListViewModel::openLinkApp()
{
    locator().get<Navigation>().navigate(Navigation::Route::ApplicationsCreateRoute);
}

void BuildsListViewModel::openTutorials()
{
    launchUrl(documentationUrl(QStringLiteral("tutorial/index.html")));
}
