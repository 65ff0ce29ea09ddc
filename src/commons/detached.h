#pragma once

#include <QObject>

#include <QCoroTask>

#include <functional>
#include <type_traits>

// Starts `task` without waiting for it. Its result goes nowhere; once `context`
// is gone the task no longer touches it.
template<typename T>
void startDetached(QCoro::Task<T> task, QObject *context)
{
    QCoro::connect(std::move(task), context, [](auto &&...) {});
}

// Runs `action`, keeping the callable alive until its task ends. A lambda
// coroutine reads its captures from the callable, so the owner of the callable
// (a dialog, a button) may not go away while the task runs.
template<typename T>
QCoro::Task<T> runKeepingAlive(std::function<QCoro::Task<T>()> action)
{
    if constexpr (std::is_void_v<T>)
        co_await action();
    else
        co_return co_await action();
}
