#pragma once

#include "apple_development/developer_account.h"
#include "commons/http/api_response.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// The developer-account endpoints. Stateless; every operation completes later and never throws.
namespace AppleServices {

QCoro::Task<APIResponse<QList<DeveloperAccount>>> getDeveloperAccountList();
// Registers an App Store Connect API key; the private key file is streamed from disk.
QCoro::Task<APIResponse<bool>> developerAccountAdd(QString privateKeyPath, QString issuerId, QString keyId,
                                                   QString name, QString teamId);
QCoro::Task<APIResponse<bool>> developerAccountDelete(QString key);

} // namespace AppleServices
