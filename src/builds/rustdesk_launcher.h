#pragma once

#include "builds/build_connect_model.h"

#include <QString>

namespace RustdeskLauncher {

// The RustDesk executable shipped with the Windows client, beside the program.
QString executablePath();
// Starts `executable` connected to the machine through `relayHost`; false (with a
// developer-log line) when there is no such executable, it cannot start, or a value
// from the service is not fit to be passed as an argument.
bool start(const BuildConnectModel &model, const QString &relayHost, const QString &executable = executablePath());

} // namespace RustdeskLauncher
