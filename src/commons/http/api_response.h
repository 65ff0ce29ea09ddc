#pragma once

#include "commons/http/api_errors.h"

#include <QMap>
#include <QString>

#include <optional>

// The result of every request and of every service operation built on one.
// A success has `data`, no error and no texts; a failure has no `data`.
template<typename T>
struct APIResponse {
    std::optional<T> data;
    bool error = false;
    std::optional<APIErrors> errorType;
    QString detail;
    QMap<QString, QString> errors;
    // The HTTP status of a failure the service answered; 0 when none came.
    int statusCode = 0;

    static APIResponse success(T value)
    {
        APIResponse response;
        response.data = std::move(value);
        return response;
    }

    static APIResponse failure(QString detail = {}, QMap<QString, QString> errors = {})
    {
        APIResponse response;
        response.error = true;
        response.detail = std::move(detail);
        response.errors = std::move(errors);
        return response;
    }

    static APIResponse failure(APIErrors kind)
    {
        APIResponse response;
        response.error = true;
        response.errorType = kind;
        return response;
    }

    // The same outcome under another data type, without data: hands a failure on.
    template<typename Other>
    static APIResponse from(const APIResponse<Other> &other)
    {
        APIResponse response;
        response.error = other.error;
        response.errorType = other.errorType;
        response.detail = other.detail;
        response.errors = other.errors;
        response.statusCode = other.statusCode;
        return response;
    }
};
