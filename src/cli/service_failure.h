#pragma once

#include "commons/http/api_response.h"

// Tells why a request failed, on standard error, and gives the exit code: a refused
// credential is "not signed in", anything else the service's failure.
int reportServiceFailure(int statusCode, const QString &detail, const QMap<QString, QString> &errors);

template<typename T>
int reportFailure(const APIResponse<T> &response)
{
    return reportServiceFailure(response.statusCode, response.detail, response.errors);
}
