#pragma once

#include "builds/build_detail_route_args.h"
#include "team/team_detail_route_args.h"
