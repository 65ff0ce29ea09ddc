#pragma once

#include "builds/build_connect_model.h"

#include <QString>

namespace RustdeskLauncher {

// The RustDesk executable shipped with the Windows client, beside the program.
QString executablePath();
// Starts RustDesk connected to the machine through `relayHost`; false (with a
// developer-log line) when there is no such executable or it cannot start.
bool start(const BuildConnectModel &model, const QString &relayHost);

} // namespace RustdeskLauncher
