/*
 * Refreshes the shared team list by starting the provider's own fetch, without waiting for its
 * result.
 */
#include "team/view_models/team_list_view_model.h"

#include "commons/detached.h"
#include "team/team_provider.h"

TeamListViewModel::TeamListViewModel(TeamProvider &teamProvider, QObject *parent)
    : QObject(parent)
    , m_teamProvider(teamProvider)
{
}

void TeamListViewModel::refresh()
{
    startDetached(m_teamProvider.fetchTeams(), &m_teamProvider);
}
