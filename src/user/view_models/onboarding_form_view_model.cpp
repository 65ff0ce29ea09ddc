/*
 * Loads the questionnaire, gives each question a controller and posts the chosen answers. The
 * controllers are created in question order and keep the choices until a submit collects them.
 * Failed requests appear as toasts, while an unanswered question is marked on its own controller.
 */
#include "user/view_models/onboarding_form_view_model.h"

#include "commons/platform/toast_presenter.h"
#include "user/user_service.h"

#include <QPointer>

OnboardingFormViewModel::OnboardingFormViewModel(QObject *parent)
    : QObject(parent)
{
}

void OnboardingFormViewModel::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

QCoro::Task<> OnboardingFormViewModel::fetchQuestions()
{
    QPointer self(this);
    setLoading(true);
    const auto response = co_await UserService::getOnboardingQuestions();
    if (!self)
        co_return;
    if (response.error)
        showErrorToast(response.detail);
    else
        m_questions = *response.data;
    // The controllers have to exist before setLoading below emits changed, since listeners may
    // then look for one per question.
    for (qsizetype index = 0; index < m_questions.size(); ++index)
        m_controllers.push_back(std::make_unique<MultipleChoicesQuestionController>());
    setLoading(false);
}

QCoro::Task<bool> OnboardingFormViewModel::onSubmit(std::function<void()> onSuccess)
{
    // While the questions load there is nothing to answer yet.
    if (m_loading)
        co_return false;
    bool allAnswered = true;
    QList<Answer> answers;
    // The loop does not stop at the first gap, so each unanswered question gets its mark. With the
    // second of three open, allAnswered goes true, false, false and nothing is sent.
    for (const auto &controller : m_controllers) {
        controller->setValid(controller->selectedAnswer().has_value());
        allAnswered = allAnswered && controller->isValid();
        if (controller->selectedAnswer())
            answers.append(*controller->selectedAnswer());
    }
    if (!allAnswered)
        co_return false;

    QPointer self(this);
    const auto response = co_await UserService::postOnboardingAnswers(answers);
    if (!self)
        co_return false;
    if (response.error) {
        showErrorToast(response.detail);
        co_return false;
    }
    // No member is touched after this call, so onSuccess may close the screen.
    onSuccess();
    co_return true;
}
