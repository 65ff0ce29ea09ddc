#pragma once

#include "builds/build.h"
#include "builds/tunnel_information.h"
#include "team/team.h"

#include <QMetaType>

#include <optional>

// What the build detail page is opened with.
struct BuildDetailRouteArgs {
    Build buildObj;
    std::optional<TunnelInformation> tunnelInformation;
    bool previewFromList = false;
};

// What the team detail page is opened with.
struct TeamDetailRouteArgs {
    Team team;
};

Q_DECLARE_METATYPE(BuildDetailRouteArgs)
Q_DECLARE_METATYPE(TeamDetailRouteArgs)
