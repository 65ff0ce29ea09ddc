#pragma once

#include "apple_development/developer_account.h"
#include "commons/http/api_response.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// The application endpoints. Stateless; every operation completes later and never throws.
namespace ApplicationServices {

QCoro::Task<APIResponse<QList<Application>>> getApplicationList();
// Asks the service to create the identifier at Apple.
QCoro::Task<APIResponse<bool>> createApplication(QString bundleId, QString accountKey, QString name);
// Registers an identifier that already exists at Apple.
QCoro::Task<APIResponse<bool>> importApplication(QString bundleId, QString accountKey, QString name);
QCoro::Task<APIResponse<bool>> applicationDelete(QString key);
// The highest build number of the application's publications; none when it has none.
QCoro::Task<APIResponse<std::optional<int>>> getApplicationBuildNumber(QString key);

} // namespace ApplicationServices
