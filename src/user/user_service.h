#pragma once

#include "commons/http/api_response.h"
#include "user/question.h"
#include "user/token_model.h"
#include "user/user.h"

#include <QCoroTask>

#include <variant>

// The account endpoints. Stateless; every operation completes later and never throws.
namespace UserService {

QCoro::Task<APIResponse<User>> getCurrentUser();
// Signs in with the typed address and password.
QCoro::Task<APIResponse<TokenModel>> login(QString email, QString password);
// Creates the account, then signs in with the same credentials.
QCoro::Task<APIResponse<TokenModel>> registerAccount(QString email, QString password, QString username);
QCoro::Task<APIResponse<QList<Question>>> getOnboardingQuestions();
QCoro::Task<APIResponse<std::monostate>> postOnboardingAnswers(QList<Answer> answers);

} // namespace UserService
