#pragma once

#include "user/question.h"
#include "user/view_models/multiple_choices_question_controller.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

// The questionnaire of a new user: the service's questions, one controller per
// question, and the submit of the chosen answers.
class OnboardingFormViewModel : public QObject {
    Q_OBJECT
public:
    explicit OnboardingFormViewModel(QObject *parent = nullptr);

    const QList<Question> &questions() const { return m_questions; }
    bool loading() const { return m_loading; }
    const std::vector<std::unique_ptr<MultipleChoicesQuestionController>> &multipleChoicesControllers() const
    {
        return m_controllers;
    }

    // Loads the questions; runs once, when the screen opens.
    QCoro::Task<> fetchQuestions();
    // Sends one answer per question; false when one is missing or the service refused.
    QCoro::Task<bool> onSubmit(std::function<void()> onSuccess);

signals:
    void changed();

private:
    void setLoading(bool loading);

    QList<Question> m_questions;
    bool m_loading = false;
    std::vector<std::unique_ptr<MultipleChoicesQuestionController>> m_controllers;
};
