#pragma once

#include <QObject>

#include <QCoroTask>

// Starts `task` without waiting for it. Its result goes nowhere; once `context`
// is gone the task no longer touches it.
template<typename T>
void startDetached(QCoro::Task<T> task, QObject *context)
{
    QCoro::connect(std::move(task), context, [](auto &&...) {});
}
