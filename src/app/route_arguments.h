#pragma once

#include "builds/build_detail_route_args.h"
#include "team/team.h"

#include <QMetaType>

// What the team detail page is opened with.
struct TeamDetailRouteArgs {
    Team team;
};

Q_DECLARE_METATYPE(TeamDetailRouteArgs)
