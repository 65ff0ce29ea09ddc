#pragma once

#include "builds/archive/project_packer.h"

#include <QString>

#include <optional>

// Where a running build start stands, for the line under the start button.
struct StartProgress {
    enum class Phase { idle, packing, uploading, cancelled };

    Phase phase = Phase::idle;
    PackProgress packed = {};
    qint64 bytesSent = 0;
    qint64 bytesTotal = 0;
    std::optional<double> bytesPerSecond = {};
    std::optional<qint64> secondsLeft = {};

    // Packing and uploading can be stopped.
    bool isCancellable() const { return phase == Phase::packing || phase == Phase::uploading; }
};

// The line that says it: files and bytes packed, then bytes sent with the speed and
// the time left; empty while idle.
QString startProgressText(const StartProgress &progress);
