#pragma once

#include <QString>

// What the system the tests run on offers, for the cases that need it: each
// such case is skipped, saying why, where the system lacks it. Each system has
// its own source, chosen at build time.
namespace SystemTraits {

// Why files here carry no POSIX permission bits, or empty when they do.
QString withoutUnixModes();
// Why a test cannot make symbolic links here, or empty when it can.
QString withoutSymbolicLinks();
// Why a shell script cannot stand in for a program here, or empty when it can.
QString withoutShellScripts();
// Why the TZ variable does not choose the local time zone here, or empty when it does.
QString withoutTimeZoneVariable();

} // namespace SystemTraits
