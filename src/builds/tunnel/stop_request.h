#pragma once

#include "commons/platform/sockets.h"

#include <atomic>

// Asks a tunnel's thread to stop, from any thread, and wakes it from its wait:
// one socket of a connected pair is among the sockets it waits on.
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest &) = delete;
    StopRequest &operator=(const StopRequest &) = delete;

    void request();
    bool requested() const { return m_requested; }
    Sockets::Handle wakeSocket() const { return m_pair[0]; }

private:
    std::atomic<bool> m_requested = false;
    Sockets::Handle m_pair[2] = {Sockets::none, Sockets::none};
};
