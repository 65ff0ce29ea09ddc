#include "apple_development/application_services.h"

#include "commons/http/api_request.h"
#include "commons/http/path_segment.h"
#include "commons/http/response_records.h"

namespace {

const QString applicationsPath = QStringLiteral("api/v1/applications/");
const QString buildNumberRecord = QStringLiteral("build number");

QCoro::Task<APIResponse<bool>> addApplication(const QString &bundleId, const QString &accountKey, const QString &name,
                                              bool appleCreate)
{
    const OrderedJsonObject body({{QStringLiteral("name"), name},
                                  {QStringLiteral("bundle_id"), bundleId},
                                  {QStringLiteral("account"), accountKey},
                                  {QStringLiteral("apple_create"), appleCreate}});
    return whenDone(APIRequest::postOrdered(applicationsPath, body));
}

QCoro::Task<APIResponse<std::optional<int>>> buildNumberOf(QCoro::Task<APIResponse<QJsonValue>> request)
{
    using Result = APIResponse<std::optional<int>>;
    const auto response = co_await std::move(request);
    if (response.error)
        co_return Result::from(response);
    const QJsonValue number = *response.data;
    if (number.isNull())
        co_return Result::success(std::nullopt);
    if (!number.isDouble() || number.toDouble() != double(number.toInt()))
        co_return malformedResponse<std::optional<int>>(buildNumberRecord);
    co_return Result::success(number.toInt());
}

} // namespace

namespace ApplicationServices {

QCoro::Task<APIResponse<QList<Application>>> getApplicationList()
{
    const auto response = co_await APIRequest::get(applicationsPath);
    co_return recordsOf<Application>(response, QStringLiteral("application"));
}

QCoro::Task<APIResponse<bool>> createApplication(QString bundleId, QString accountKey, QString name)
{
    return addApplication(bundleId, accountKey, name, true);
}

QCoro::Task<APIResponse<bool>> importApplication(QString bundleId, QString accountKey, QString name)
{
    return addApplication(bundleId, accountKey, name, false);
}

QCoro::Task<APIResponse<bool>> applicationDelete(QString key)
{
    return whenDone(APIRequest::deleteRequest(applicationsPath + pathSegment(key) + u'/'));
}

QCoro::Task<APIResponse<std::optional<int>>> getApplicationBuildNumber(QString key)
{
    return buildNumberOf(APIRequest::get(applicationsPath + pathSegment(key) + QStringLiteral("/buildnumber")));
}

} // namespace ApplicationServices
