#pragma once

#include <QString>

#include <chrono>
#include <optional>

// A duration as options take it: "90" or "90s" seconds, "10m", "2h", or a sum such
// as "1h30m". None for anything else, zero, or more than a week.
std::optional<std::chrono::seconds> parseDuration(const QString &text);
