#pragma once

#include "commons/http/api_response.h"

// Tells why a request failed, on standard error, and gives the exit code: a refused
// credential is "not signed in", anything else the service's failure.
// `answered` is false where no answer of the service came (refused, unknown host, time-out,
// TLS, or not the service's answer): the request layer's detail then names the address and why.
int reportServiceFailure(int statusCode, const QString &detail, const QMap<QString, QString> &errors, bool answered);

template<typename T>
int reportFailure(const APIResponse<T> &response)
{
    const bool answered = response.statusCode != 0 && response.errorType != APIErrors::formatError;
    return reportServiceFailure(response.statusCode, response.detail, response.errors, answered);
}
