#pragma once

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

// The named options of `getInstalledFlutterVersion`.
struct InstalledFlutterQuery {
    bool useFVM = false; // ask `fvm flutter` instead of `flutter`
    // After this the program is ended and there is no version.
    std::chrono::milliseconds timeLimit = std::chrono::seconds(20);
};

// The Flutter version installed on this machine ("3.24.5"), as `flutter --version`
// (or `fvm flutter --version`) reports it through the system shell, run from the
// user's home folder so that no script of the project can stand in for it. None
// when the program is missing, fails, says no version or takes too long.
QCoro::Task<std::optional<QString>> getInstalledFlutterVersion(InstalledFlutterQuery query = {});
