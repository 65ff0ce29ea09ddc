#include "shutdown_request.h"

#include <atomic>
#include <thread>

#include <windows.h>

namespace {

// Set by the console's handler or by the end of standard input. Never closed: a
// reader still blocked on standard input may set it while the process ends.
const HANDLE requested = CreateEventW(nullptr, TRUE, FALSE, nullptr);

BOOL WINAPI consoleEvent(DWORD)
{
    SetEvent(requested);
    return TRUE;
}

} // namespace

struct ShutdownRequest::Waiter {
    std::atomic<bool> ending = false;
    std::thread thread;
};

ShutdownRequest::ShutdownRequest()
    : m_waiter(std::make_unique<Waiter>())
{
}

ShutdownRequest::~ShutdownRequest()
{
    stopWaiting();
}

void ShutdownRequest::stopWaiting()
{
    SetConsoleCtrlHandler(consoleEvent, FALSE);
    if (!m_waiter->thread.joinable())
        return;
    m_waiter->ending = true;
    SetEvent(requested);
    m_waiter->thread.join();
}

void ShutdownRequest::onRequest(std::function<void()> stop)
{
    SetConsoleCtrlHandler(consoleEvent, TRUE);
    // The stop runs on a thread that is joined: one that outlived main() would
    // still hold the thread-local state of the libraries it called.
    m_waiter->thread = std::thread([waiter = m_waiter.get(), stop = std::move(stop)] {
        WaitForSingleObject(requested, INFINITE);
        if (!waiter->ending)
            stop();
    });
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_PIPE)
        return;
    // Nothing joins this reader, since ReadFile cannot be woken; it only sets the event.
    std::thread([input] {
        char buffer[256];
        DWORD read = 0;
        while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) { }
        SetEvent(requested);
    }).detach();
}
