#pragma once

#include <QString>

// This system as the service and the update feed name it: "linux", "macos",
// "windows", or the kernel's own name elsewhere. Each system has its own
// source, chosen at build time; nothing else names the system.
QString systemName();
