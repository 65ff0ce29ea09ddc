#include "apple_development/apple_services.h"

#include "commons/http/api_request.h"
#include "commons/http/path_segment.h"
#include "commons/http/response_records.h"

namespace {

const QString accountsPath = QStringLiteral("api/v1/developer-accounts/");

} // namespace

namespace AppleServices {

QCoro::Task<APIResponse<QList<DeveloperAccount>>> getDeveloperAccountList()
{
    const auto response = co_await APIRequest::get(accountsPath);
    co_return recordsOf<DeveloperAccount>(response, QStringLiteral("developer account"));
}

QCoro::Task<APIResponse<bool>> developerAccountAdd(QString privateKeyPath, QString issuerId, QString keyId,
                                                   QString name, QString teamId)
{
    const MultipartFields fields{{QStringLiteral("name"), name},
                                 {QStringLiteral("apple_id"), teamId},
                                 {QStringLiteral("api_key_id"), keyId},
                                 {QStringLiteral("api_issuer_id"), issuerId}};
    const MultipartFile privateKey{QStringLiteral("api_private_key"), privateKeyPath};
    return whenDone(APIRequest::multiPartRequest(accountsPath, {privateKey}, fields));
}

QCoro::Task<APIResponse<bool>> developerAccountDelete(QString key)
{
    return whenDone(APIRequest::deleteRequest(accountsPath + pathSegment(key) + u'/'));
}

} // namespace AppleServices
