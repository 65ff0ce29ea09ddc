#pragma once

#include "builds/build_services.h"
#include "builds/project/start_form_values.h"
#include "builds/tunnel_information.h"

#include <optional>

// What `buildStart` sends for the form's values; the archive lies in their folder.
BuildStartRequest startRequestOf(const StartFormValues &values);

// The SSH tunnel a configuration build with a tunnel port asks for; none otherwise.
// The ports are those the form's checks accepted.
std::optional<TunnelInformation> tunnelInformationOf(const StartFormValues &values);
