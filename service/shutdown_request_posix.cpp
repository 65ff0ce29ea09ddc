/*
 * Turns SIGINT and SIGTERM into a plain function call: the constructor blocks both, threads
 * started later inherit that mask, and one waiter thread takes the signal with sigwait and runs
 * the callback.
 */
#include "shutdown_request.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

struct ShutdownRequest::Waiter {
    sigset_t signals;
    std::atomic<bool> ending = false;
    std::thread thread;
};

ShutdownRequest::ShutdownRequest()
    : m_waiter(std::make_unique<Waiter>())
{
    sigemptyset(&m_waiter->signals);
    sigaddset(&m_waiter->signals, SIGINT);
    sigaddset(&m_waiter->signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_waiter->signals, nullptr);
}

ShutdownRequest::~ShutdownRequest()
{
    stopWaiting();
}

void ShutdownRequest::stopWaiting()
{
    if (!m_waiter->thread.joinable())
        return;
    // The service ended on its own: wake the waiter so it can end.
    m_waiter->ending = true;
    pthread_kill(m_waiter->thread.native_handle(), SIGTERM);
    m_waiter->thread.join();
}

void ShutdownRequest::onRequest(std::function<void()> stop)
{
    m_waiter->thread = std::thread([waiter = m_waiter.get(), stop = std::move(stop)] {
        int received = 0;
        sigwait(&waiter->signals, &received);
        // The wake-up from stopWaiting is a SIGTERM as well, so only this flag, set before that
        // signal is sent, tells it from a real request.
        if (!waiter->ending)
            stop();
    });
}
