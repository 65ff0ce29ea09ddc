#pragma once

#include <functional>
#include <memory>

// How the service is asked to end: SIGINT or SIGTERM on POSIX systems; on Windows,
// Ctrl-C, Ctrl-Break or a closed console, or the end of its standard input when
// that is a pipe (the way a parent process without a shared console stops it).
// Made first in main(), before any thread starts, so that the signals reach only
// the waiter.
class ShutdownRequest {
public:
    ShutdownRequest();
    ~ShutdownRequest();
    ShutdownRequest(const ShutdownRequest &) = delete;
    ShutdownRequest &operator=(const ShutdownRequest &) = delete;

    // Calls `stop` on another thread, once, when the request comes.
    void onRequest(std::function<void()> stop);
    // From here on `stop` is not called, and a call under way has returned.
    void stopWaiting();

private:
    struct Waiter;
    std::unique_ptr<Waiter> m_waiter;
};
