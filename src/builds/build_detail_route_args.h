#pragma once

#include "builds/build.h"
#include "builds/tunnel_information.h"

#include <QMetaType>

#include <optional>

// What the build detail page is opened with.
struct BuildDetailRouteArgs {
    Build buildObj;
    std::optional<TunnelInformation> tunnelInformation;
    bool previewFromList = false;
};

Q_DECLARE_METATYPE(BuildDetailRouteArgs)
