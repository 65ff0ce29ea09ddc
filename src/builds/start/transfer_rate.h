#pragma once

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The speed of a transfer over its last few seconds, and the time it still needs
// at that speed. Times are given by the caller, so any clock will do.
class TransferRate {
public:
    explicit TransferRate(std::chrono::milliseconds window = std::chrono::seconds(3));

    // `bytesDone` bytes of the transfer were done at `at`.
    void add(std::chrono::milliseconds at, qint64 bytesDone);
    // None until two samples lie apart in time.
    std::optional<double> bytesPerSecond() const;
    // None while the speed is unknown or nil.
    std::optional<qint64> secondsLeft(qint64 bytesTotal) const;

private:
    struct Sample {
        std::chrono::milliseconds at;
        qint64 bytesDone;
    };

    std::chrono::milliseconds m_window;
    QList<Sample> m_samples;
};
