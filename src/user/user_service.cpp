/*
 * Wraps the account endpoints in typed results. A failed request is passed on under the result
 * type of the operation, and an account that cannot be read becomes a malformed response, so
 * callers look at one error member. Tokens obtained here are only returned; the caller has to
 * store and register them.
 */
#include "user/user_service.h"

#include "commons/http/api_request.h"
#include "commons/http/response_records.h"
#include "user/token_manager.h"

#include <QJsonArray>

namespace UserService {

QCoro::Task<APIResponse<User>> getCurrentUser()
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/my-account/"));
    if (response.error)
        co_return APIResponse<User>::from(response);
    const auto user = User::fromJson(response.data->toObject());
    co_return user ? APIResponse<User>::success(*user) : malformedResponse<User>(QStringLiteral("account"));
}

QCoro::Task<APIResponse<TokenModel>> login(QString email, QString password)
{
    // Not a coroutine itself: it hands on the task of generateNewToken, whose own parameters take
    // over the moved strings.
    return TokenManager::generateNewToken(std::move(email), std::move(password));
}

QCoro::Task<APIResponse<TokenModel>> registerAccount(QString email, QString password, QString username)
{
    const OrderedJsonObject account({{QStringLiteral("email"), email},
                                     {QStringLiteral("username"), username},
                                     {QStringLiteral("password"), password}});
    const auto response = co_await APIRequest::postOrdered(QStringLiteral("api/v1/register/"), account, false);
    if (response.error)
        co_return APIResponse<TokenModel>::from(response);
    // Nothing is read from the registration answer; a second request fetches the token. If that
    // one fails, the account already exists and the caller sees the error of the sign-in.
    co_return co_await TokenManager::generateNewToken(email, password);
}

QCoro::Task<APIResponse<QList<Question>>> getOnboardingQuestions()
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/onboarding-questions/"));
    // No error check here, because recordsOf receives the whole response, failed or not.
    co_return recordsOf<Question>(response, QStringLiteral("onboarding question"));
}

QCoro::Task<APIResponse<std::monostate>> postOnboardingAnswers(QList<Answer> answers)
{
    // Only the ids are sent, in list order: answers with ids 3 and 7 become the array [3, 7].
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
