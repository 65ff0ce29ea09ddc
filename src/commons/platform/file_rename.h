#pragma once

#include <QString>

#include <optional>

// Moves the closed file at `from` to `to`, replacing whatever has that name (a
// link included, never followed), with the names as they are on every system.
// The system's reason when it cannot. Each system has its own source, chosen at
// build time.
std::optional<QString> renameOver(const QString &from, const QString &to);
