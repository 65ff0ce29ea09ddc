#pragma once

#include "commons/dev_log.h"
#include "commons/http/api_response.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>

#include <QCoroTask>

// A failure for an answer whose records have the wrong shape.
template<typename T>
APIResponse<T> malformedResponse(const QString &what)
{
    devWarning(QStringLiteral("ERROR : malformed ") + what);
    return APIResponse<T>::failure(APIErrors::formatError);
}

// The records of a list answer, each read with `T::fromJson`; a failure is handed
// on, and one record of the wrong shape fails the whole answer.
template<typename T>
APIResponse<QList<T>> recordsOf(const APIResponse<QJsonValue> &response, const QString &what)
{
    if (response.error)
        return APIResponse<QList<T>>::from(response);
    if (!response.data->isArray())
        return malformedResponse<QList<T>>(what);
    QList<T> records;
    for (const QJsonValue &value : response.data->toArray()) {
        const auto record = T::fromJson(value.toObject());
        if (!value.isObject() || !record)
            return malformedResponse<QList<T>>(what);
        records.append(*record);
    }
    return APIResponse<QList<T>>::success(records);
}

// True for a success whose body is not read; a failure is handed on.
inline APIResponse<bool> doneOf(const APIResponse<QJsonValue> &response)
{
    return response.error ? APIResponse<bool>::from(response) : APIResponse<bool>::success(true);
}

inline QCoro::Task<APIResponse<bool>> whenDone(QCoro::Task<APIResponse<QJsonValue>> request)
{
    co_return doneOf(co_await std::move(request));
}
