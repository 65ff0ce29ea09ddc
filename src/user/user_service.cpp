#include "user/user_service.h"

#include "commons/dev_log.h"
#include "commons/http/api_request.h"
#include "user/token_manager.h"

#include <QJsonArray>

namespace {

template<typename T>
APIResponse<T> malformed(const QString &what)
{
    devWarning(QStringLiteral("ERROR : malformed ") + what);
    return APIResponse<T>::failure(APIErrors::formatError);
}

} // namespace

namespace UserService {

QCoro::Task<APIResponse<User>> getCurrentUser()
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/my-account/"));
    if (response.error)
        co_return APIResponse<User>::from(response);
    const auto user = User::fromJson(response.data->toObject());
    co_return user ? APIResponse<User>::success(*user) : malformed<User>(QStringLiteral("account"));
}

QCoro::Task<APIResponse<TokenModel>> login(QString email, QString password)
{
    return TokenManager::generateNewToken(std::move(email), std::move(password));
}

QCoro::Task<APIResponse<TokenModel>> registerAccount(QString email, QString password, QString username)
{
    const QJsonObject account{{QStringLiteral("email"), email},
                              {QStringLiteral("username"), username},
                              {QStringLiteral("password"), password}};
    const auto response = co_await APIRequest::post(QStringLiteral("api/v1/register/"), account, false);
    if (response.error)
        co_return APIResponse<TokenModel>::from(response);
    co_return co_await TokenManager::generateNewToken(email, password);
}

QCoro::Task<APIResponse<QList<Question>>> getOnboardingQuestions()
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/onboarding-questions/"));
    if (response.error)
        co_return APIResponse<QList<Question>>::from(response);
    QList<Question> questions;
    for (const QJsonValue &value : response.data->toArray()) {
        const auto question = Question::fromJson(value.toObject());
        if (!question)
            co_return malformed<QList<Question>>(QStringLiteral("onboarding question"));
        questions.append(*question);
    }
    co_return APIResponse<QList<Question>>::success(questions);
}

QCoro::Task<APIResponse<std::monostate>> postOnboardingAnswers(QList<Answer> answers)
{
    QJsonArray ids;
    for (const Answer &answer : answers)
        ids.append(answer.id);
    const QJsonObject body{{QStringLiteral("answers"), ids}};
    const auto response = co_await APIRequest::post(QStringLiteral("api/v1/onboarding-answers/"), body);
    if (response.error)
        co_return APIResponse<std::monostate>::from(response);
    co_return APIResponse<std::monostate>::success({});
}

} // namespace UserService
