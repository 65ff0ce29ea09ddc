#pragma once

#include <chrono>
#include <functional>

// Runs work later on the user-interface loop; registered in the locator, so that
// tests move time forward themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void callAfter(std::chrono::milliseconds delay, std::function<void()> call) = 0;
};

// The event loop's timers.
class QtClock : public Clock {
public:
    void callAfter(std::chrono::milliseconds delay, std::function<void()> call) override;
};
