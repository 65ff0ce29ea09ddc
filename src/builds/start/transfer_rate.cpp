#include "builds/start/transfer_rate.h"

#include <cmath>

TransferRate::TransferRate(std::chrono::milliseconds window)
    : m_window(window)
{
}

void TransferRate::add(std::chrono::milliseconds at, qint64 bytesDone)
{
    m_samples.append({at, bytesDone});
    // The oldest sample kept is the last one at least a window old, so the speed
    // always spans a whole window once the transfer has run that long.
    while (m_samples.size() > 2 && at - m_samples.at(1).at >= m_window)
        m_samples.removeFirst();
}

std::optional<double> TransferRate::bytesPerSecond() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const Sample &first = m_samples.first();
    const Sample &last = m_samples.last();
    const auto elapsed = last.at - first.at;
    if (elapsed.count() <= 0)
        return std::nullopt;
    return double(last.bytesDone - first.bytesDone) * 1000.0 / double(elapsed.count());
}

std::optional<qint64> TransferRate::secondsLeft(qint64 bytesTotal) const
{
    const auto speed = bytesPerSecond();
    if (!speed || *speed <= 0)
        return std::nullopt;
    const qint64 remaining = std::max<qint64>(0, bytesTotal - m_samples.last().bytesDone);
    return qint64(std::ceil(double(remaining) / *speed));
}
