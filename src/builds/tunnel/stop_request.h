#pragma once

#include <atomic>

// Asks a tunnel's thread to stop, from any thread, and wakes it from poll():
// the read end of a pipe is among the descriptors it waits on.
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest &) = delete;
    StopRequest &operator=(const StopRequest &) = delete;

    void request();
    bool requested() const { return m_requested; }
    int wakeDescriptor() const { return m_pipe[0]; }

private:
    std::atomic<bool> m_requested = false;
    int m_pipe[2] = {-1, -1};
};
