#pragma once

#include "commons/http/api_response.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The personal API key endpoints. Stateless; every operation completes later and never throws.
namespace ProfileServices {

// The keys' identifying texts, as the service lists them.
QCoro::Task<APIResponse<QStringList>> fetchApiKeys();
// The full new key, which the service shows this once; none when its answer holds none.
QCoro::Task<APIResponse<std::optional<QString>>> createApiKey();
QCoro::Task<APIResponse<bool>> deleteApiKey(QString keyText);

} // namespace ProfileServices
