#pragma once

#include "builds/build_errors.h"
#include "builds/project/start_form_values.h"

#include <QString>

#include <optional>

// Which expandable panels of the start form are open: only their fields are checked.
struct OpenPanels {
    bool advancedSettings = false;
    bool sshTunnel = false;
};

// The form's own messages under its text fields after a start was asked for.
struct StartFieldMessages {
    std::optional<QString> minimalIosVersion;
    std::optional<QString> appVersion;
    std::optional<QString> buildNumber;
    std::optional<QString> target;
    std::optional<QString> tunnelPort;
    std::optional<QString> tunnelRemotePort;

    bool any() const;
    bool anyTunnelPort() const { return tunnelPort || tunnelRemotePort; }
};

// The messages of the fields on screen. The tunnel ports of a configuration build are
// checked even in a closed panel: they decide where the build machine's connections go.
StartFieldMessages validateStartFields(const StartFormValues &values, OpenPanels open);

// The checks of the choices the service needs; the errors of those that fail, if any.
std::optional<BuildErrors> failedStartChecks(const StartFormValues &values);
