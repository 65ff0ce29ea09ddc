#pragma once

#include "builds/build.h"
#include "commons/http/api_response.h"

#include <QCoroTask>

// A build as the service sends it, with what the window leaves out of its Build:
// why a failed build failed.
struct BuildRecord {
    Build build;
    std::optional<QString> errorMessage;
};

QCoro::Task<APIResponse<BuildRecord>> fetchBuildRecord(QString key);
QCoro::Task<APIResponse<QList<BuildRecord>>> fetchBuildRecords();
